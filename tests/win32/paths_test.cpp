#include "platform/win32/paths.h"

#include <gtest/gtest.h>

#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"

TEST(Paths, LinuxPathsHaveAWindowsForm) {
  struct Case {
    const char* linux;
    const char* windows;
  };
  for (Case c :
       {Case{"/", "Z:\\"}, Case{"/usr/local/bin/Kestrelbox", "Z:\\usr\\local\\bin\\Kestrelbox"},
        Case{"/tmp/a b/ファイル.mp4", "Z:\\tmp\\a b\\ファイル.mp4"}}) {
    auto windows = LinuxToWindowsPath(c.linux);
    ASSERT_TRUE(windows) << c.linux;
    EXPECT_EQ(*windows, c.windows);
    auto back = WindowsToLinuxPath(*windows);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.linux);
  }
}

TEST(Paths, WindowsPathsOnDriveZAcceptEitherSeparatorAndCase) {
  EXPECT_EQ(WindowsToLinuxPath("z:/tmp/x.avi").value_or(""), "/tmp/x.avi");
  EXPECT_EQ(WindowsToLinuxPath("Z:\\tmp/x.avi").value_or(""), "/tmp/x.avi");
}

TEST(Paths, RefusesWhatTheMappingCannotPlace) {
  for (const char* windows :
       {"", "C:\\Windows", "Z:", "Z:relative", "\\\\server\\share\\x", "\\tmp\\x", "tmp\\x"}) {
    SetLastError(0);
    EXPECT_FALSE(WindowsToLinuxPath(windows)) << windows;
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND) << windows;
  }
  for (const char* linux : {"", "relative/file", "/tmp/back\\slash"}) {
    SetLastError(0);
    EXPECT_FALSE(LinuxToWindowsPath(linux)) << linux;
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND) << linux;
  }
}

TEST(Paths, Cp932TrailBackslashIsNoSeparator) {
  SetAnsiCodePage(CP_SHIFT_JIS);
  auto linux = WindowsToLinuxPath("Z:\\tmp\\\x95\x5C.txt");  // Z:\tmp\表.txt
  SetAnsiCodePage(CP_UTF8);
  ASSERT_TRUE(linux);
  EXPECT_EQ(*linux, "/tmp/表.txt");
}
