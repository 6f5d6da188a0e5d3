// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/paths.h"

#include <gtest/gtest.h>

#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"
#include "tests/support/scoped_code_page.h"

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

// Shift-JIS bytes from the code page's table: 表 95 5C, ソ 83 5C, フ 83 74, ト 83 67, 能 94 5C,
// 力 97 CD. A trail byte 0x5C belongs to its character and is no separator.
TEST(Paths, Cp932LinuxPathsHaveTheirShiftJisWindowsForm) {
  ScopedCodePage codePage(CP_SHIFT_JIS);
  struct Case {
    const char* linux;
    const char* windows;
  };
  for (Case c : {Case{"/home/表/ソフト.mp4", "Z:\\home\\\x95\x5C\\\x83\x5C\x83\x74\x83\x67.mp4"},
                 Case{"/表", "Z:\\\x95\x5C"}, Case{"/ソ/", "Z:\\\x83\x5C\\"},
                 Case{"/tmp/能力 a/x", "Z:\\tmp\\\x94\x5C\x97\xCD a\\x"}}) {
    SCOPED_TRACE(c.linux);
    auto windows = LinuxToWindowsPath(c.linux);
    ASSERT_TRUE(windows);
    EXPECT_EQ(*windows, c.windows);
    auto back = WindowsToLinuxPath(*windows);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, c.linux);
  }
}

// A path taken apart by the path rules (the executable's) must read back whole: the rules split
// at a colon too, so a colon in the file's own name is refused; one in a folder's name is not.
// Other files keep any colon (a media file "Episode 1: Title.mkv" still plays).
TEST(Paths, AFilePathWhoseNameHoldsAColonIsRefused) {
  struct Case {
    const char* linux;
    const char* windows;  // empty: refused
  };
  for (Case c : {Case{"/opt/k/Kestrelbox", "Z:\\opt\\k\\Kestrelbox"},
                 Case{"/opt/a:b/Kestrelbox", "Z:\\opt\\a:b\\Kestrelbox"}, Case{"/", "Z:\\"},
                 Case{"/opt/k/Kestrel:box", ""}, Case{"/opt/k/box:", ""},
                 Case{"/opt/a\\b/Kestrelbox", ""}}) {
    SCOPED_TRACE(c.linux);
    SetLastError(0);
    EXPECT_EQ(LinuxToWindowsFilePath(c.linux).value_or(""), c.windows);
    if (!*c.windows) {
      EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    }
  }
  EXPECT_EQ(LinuxToWindowsPath("/v/Episode 1: Title.mkv").value_or(""),
            "Z:\\v\\Episode 1: Title.mkv");
}
