// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/module.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/winbase/errors.h"
#include "tests/support/simulated_host.h"

TEST(GetModuleFileNameA, GivesTheExecutableInTheWindowsView) {
  // Declared before the scope, so the host outlives it: locals are destroyed in reverse order.
  kbx::host::SimulatedHost host;
  host.executablePath = "/opt/kestrel box/Kestrelbox";
  kbx::host::ScopedHost scope(host);
  char path[MAX_PATH + 1];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  EXPECT_EQ(std::string(path), "Z:\\opt\\kestrel box\\Kestrelbox");
  EXPECT_EQ(length, std::strlen(path));
}

TEST(GetModuleFileNameA, CutsToTheBufferAndNeverOverflows) {
  kbx::host::SimulatedHost host;
  // With the drive prefix, the Windows form has 303 characters and cannot fit in MAX_PATH + 1 =
  // 261 bytes.
  host.executablePath = "/" + std::string(300, 'x');
  kbx::host::ScopedHost scope(host);
  // The eight bytes beyond the size passed below are a guard area, where a write past the end
  // would replace a '#'.
  char buffer[MAX_PATH + 1 + 8];
  std::memset(buffer, '#', sizeof buffer);
  DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH + 1);
  // A cut path returns the whole buffer size, one more than the text's length, whereas a path that
  // fits returns the length without its terminator.
  EXPECT_EQ(length, MAX_PATH + 1);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(buffer[MAX_PATH], '\0');
  EXPECT_EQ(std::strlen(buffer), MAX_PATH);
  for (size_t i = MAX_PATH + 1; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#');
}

TEST(GetModuleFileNameA, KnowsOnlyTheProcessModule) {
  char path[16];
  // The address of a local serves as a module handle that is neither null nor known.
  int other = 0;
  EXPECT_EQ(GetModuleFileNameA(&other, path, sizeof path), 0u);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(GetModuleFileNameA, ReadsTheRealExecutable) {
  char path[MAX_PATH + 1];
  ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
  // No host is installed here, so the path is that of the running test binary; rfind from position
  // 0 matches only a prefix.
  EXPECT_EQ(std::string(path).rfind("Z:\\", 0), 0u);
  EXPECT_NE(std::string(path).find("kbx_unit_tests"), std::string::npos);
}

// An executable path that the path rules would misread gives no path at all, never a wrong one:
// a backslash in a folder's name, or a colon in the file's own name.
TEST(GetModuleFileNameA, APathThePathRulesWouldMisreadIsNone) {
  struct Case {
    const char* linux;
    const char* windows;  // empty: none
  };
  for (Case c : {Case{"/opt/a\\b/Kestrelbox", ""}, Case{"/opt/k/Kestrel:box", ""},
                 Case{"/opt/a:b/Kestrelbox", "Z:\\opt\\a:b\\Kestrelbox"}}) {
    SCOPED_TRACE(c.linux);
    kbx::host::SimulatedHost host;
    host.executablePath = c.linux;
    kbx::host::ScopedHost scope(host);
    char path[MAX_PATH + 1];
    std::memset(path, '#', sizeof path);
    // The '#' fill shows whether an empty result was really written, and this terminator keeps the
    // string reads below within the array even if nothing was.
    path[MAX_PATH] = '\0';
    SetLastError(0);
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    EXPECT_EQ(std::string(path), c.windows);
    EXPECT_EQ(length, std::strlen(c.windows));
    if (!*c.windows) {
      EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    }
    EXPECT_EQ(ExecutableFileName(), c.windows);
  }
}
