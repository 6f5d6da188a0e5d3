// SPDX-License-Identifier: GPL-3.0-or-later
// Letting go of resident code: the toolkit's code pages leave the process's resident set, code
// runs on, and pages the program has written (relocated pointers, data) keep what they hold.
#include <gtest/gtest.h>

#include <QString>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/wmp/CodePages.h"

namespace {

// Resident kilobytes of the mappings of FILE (a part of its path) with permissions PERMS.
long ResidentKib(const std::string& file, const std::string& perms) {
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool counted = false;
  long kib = 0;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first, second;
    fields >> first >> second;
    if (first.find('-') != std::string::npos && first.back() != ':') {
      counted = second == perms && line.find(file) != std::string::npos;
    } else if (counted && first == "Rss:") {
      kib += std::stol(second);
    }
  }
  return kib;
}

// Pointers the dynamic loader writes at start (relocated, then made read-only), and data the
// program writes while it runs.
const char* const kRelocated[] = {"first", "second", "third"};
int (*const kFunction)(int) = [](int value) { return value * 3; };
int written = 0;
char zeroed[8192];

TEST(CodePages, TheToolkitsCodeLeavesTheResidentSetAndRunsOn) {
  EXPECT_EQ(QString::number(1234).toStdString(), "1234");  // Core's code is resident now
  const long before = ResidentKib("libQt6Core", "r-xp");
  ASSERT_GT(before, 0);

  EXPECT_GT(ReleaseCodePages(), 0);

  EXPECT_LT(ResidentKib("libQt6Core", "r-xp"), before);
  EXPECT_EQ(QString("%1 of %2").arg(3).arg(4).toStdString(), "3 of 4");
}

TEST(CodePages, WrittenPagesKeepWhatTheyHold) {
  written = 42;
  zeroed[4096] = 'x';

  ReleaseCodePages();

  EXPECT_EQ(written, 42);
  EXPECT_EQ(zeroed[4096], 'x');
  EXPECT_STREQ(kRelocated[0], "first");
  EXPECT_STREQ(kRelocated[2], "third");
  EXPECT_EQ(kFunction(14), 42);
}

}  // namespace
