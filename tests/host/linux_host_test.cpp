// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux host: parsing os-release and kernel releases, and the line it gives on this machine,
// checked against uname(2) and os-release as read here by other means.
#include "platform/host/linux_host.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "info/Info.h"

namespace {

using kbx::host::LinuxHost;
using kbx::host::ParseKernelRelease;
using kbx::host::PrettyNameFromOsRelease;
using kbx::host::Utf8Prefix;

// Runs the host's parsers over tables of literal input, then compares the version record and both
// description texts with what this machine reports. The tables pin the edge cases: a later
// PRETTY_NAME replaces an earlier one, and an absent, empty or commented-out one gives "Linux".
// The last two tests each call ReadThisMachine first, which goes through uname and sscanf instead
// of the parsers under test, so a parsing mistake does not reach both sides of the comparison.
TEST(PrettyNameFromOsRelease, Values) {
  const struct {
    const char* text;
    const char* name;
  } cases[] = {
      {"PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nID=debian\n",
       "Debian GNU/Linux 12 (bookworm)"},
      {"NAME=Arch\nPRETTY_NAME='Arch Linux'\n", "Arch Linux"},
      {"PRETTY_NAME=Gentoo\n", "Gentoo"},
      {"PRETTY_NAME=Fedora\\ Linux\n", "Fedora Linux"},
      {"PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$5\"\n", "Say \"hi\" \\ $5"},
      {"PRETTY_NAME='C:\\no\\escapes'\n", "C:\\no\\escapes"},
      {"PRETTY_NAME=\"Ubuntu 22.04.4 LTS\"", "Ubuntu 22.04.4 LTS"},
      {"PRETTY_NAME=\"Carriage\"\r\nID=cr\r\n", "Carriage"},
      {"PRETTY_NAME=\"Old\"\nPRETTY_NAME=\"New\"\n", "New"},
      {"NAME=\"Foo\"\nID=foo\n", "Linux"},
      {"PRETTY_NAME=\"\"\n", "Linux"},
      {"#PRETTY_NAME=\"Hidden\"\n", "Linux"},
      {"MY_PRETTY_NAME=\"Other\"\n", "Linux"},
      {"", "Linux"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrettyNameFromOsRelease(c.text), c.name) << c.text;
}

// Parsing stops at the first part that is not a number and the rest stay 0: "6.x.3" gives 6, 0, 0,
// without picking up the 3. A major number too big for 32 bits zeroes all three parts.
TEST(ParseKernelRelease, Numbers) {
  const struct {
    const char* release;
    std::uint32_t major, minor, build;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1, 0},
      {"5.10", 5, 10, 0},
      {"6.18.44-fc-v1782", 6, 18, 44},
      {"5.15.0-1051-azure", 5, 15, 0},
      {"4.19.325", 4, 19, 325},
      {"6.9-rc3", 6, 9, 0},
      {"6.x.3", 6, 0, 0},
      {"garbage", 0, 0, 0},
      {"-1.2.3", 0, 0, 0},
      {"99999999999.1.2", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.release);
    // No case expects 7, so a part the parser leaves unwritten fails the comparison.
    std::uint32_t major = 7, minor = 7, build = 7;
    ParseKernelRelease(c.release, major, minor, build);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    EXPECT_EQ(build, c.build);
  }
}

// The limit counts bytes, and a character that would cross it is dropped whole. 125 letters and
// the three-byte euro make 128 bytes; a plain cut at 127 would keep two bytes of the euro, so the
// expected prefix is the 125 letters.
TEST(Utf8Prefix, NeverSplitsACharacter) {
  const std::string a124(124, 'a'), a125(125, 'a'), a126(126, 'a'), a127(127, 'a');
  const std::string eAcute = "\xC3\xA9", euro = "\xE2\x82\xAC", grin = "\xF0\x9F\x98\x80";
  const struct {
    std::string text;
    std::string prefix;
  } cases[] = {
      // clang-format off
      {"Debian", "Debian"},
      {a127, a127},
      {a127 + "b", a127},
      {a125 + eAcute, a125 + eAcute},
      {a126 + eAcute, a126},
      {a124 + euro, a124 + euro},
      {a125 + euro, a125},
      {a126 + euro, a126},
      {a126 + grin, a126},
      {a124 + grin, a124},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8Prefix(c.text, 127), c.prefix) << "length " << c.text.size();
  }
}

// This machine as read here: the kernel release by sscanf, PRETTY_NAME by a plain line search.
struct ThisMachine {
  // sscanf leaves unmatched fields alone, so a release such as "5.10" keeps build 0.
  unsigned major = 0, minor = 0, build = 0;
  std::string prettyName = "Linux";
};

ThisMachine ReadThisMachine() {
  ThisMachine machine;
  utsname names{};
  // An ASSERT macro returns without a value, so it cannot be used in a function that returns one.
  EXPECT_EQ(uname(&names), 0);
  std::sscanf(names.release, "%u.%u.%u", &machine.major, &machine.minor, &machine.build);
  std::ifstream in("/etc/os-release");
  // A successful open clears the failure left by the first attempt, so the loop below can read.
  if (!in) in.open("/usr/lib/os-release");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
    std::string value = line.substr(12);
    // The size check keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
      value = value.substr(1, value.size() - 2);
    }
    // The loop goes on after a match, so the last entry wins here too.
    machine.prettyName = value;
  }
  return machine;
}

TEST(LinuxHost, VersionRecordIsThisMachine) {
  const ThisMachine machine = ReadThisMachine();
  ASSERT_LE(machine.prettyName.size(), 127u) << "a name this long is cut in the record";
  const auto offer = LinuxHost().VersionOffer();
  EXPECT_TRUE(offer.extended);
  EXPECT_TRUE(offer.basic);

  const auto record = LinuxHost().Version();
  EXPECT_EQ(record.platformId, kbx::host::kPlatformIdLinux);
  EXPECT_EQ(record.majorVersion, machine.major);
  EXPECT_EQ(record.minorVersion, machine.minor);
  EXPECT_EQ(record.buildNumber, machine.build);
  EXPECT_EQ(record.csdVersion, machine.prettyName);
}

TEST(LinuxHost, DescriptionNamesThisMachine) {
  const ThisMachine machine = ReadThisMachine();
  ASSERT_LE(machine.prettyName.size(), 127u);
  const std::string kernel = std::to_string(machine.major) + "." + std::to_string(machine.minor);

  // With release 6.1.0 and the name "Arch Linux" this is "Arch Linux (Linux 6.1.0)", and the basic
  // text below is "Linux Version 6.1 (Build 0 : Arch Linux)".
  EXPECT_EQ(GetWindowsDescription(),
            machine.prettyName + " (Linux " + kernel + "." + std::to_string(machine.build) + ")");
  EXPECT_EQ(GetBasicWindowsVersion(), "Linux Version " + kernel + " (Build " +
                                          std::to_string(machine.build) + " : " +
                                          machine.prettyName + ")");
}

}  // namespace
