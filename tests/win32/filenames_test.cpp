// SPDX-License-Identifier: GPL-3.0-or-later
// The file-name routines over one table: drive roots, trailing backslashes, texts without a
// delimiter, addresses, and Shift-JIS names whose trail byte is 0x5C.
#include "platform/win32/filenames.h"

#include <gtest/gtest.h>

#include "platform/winbase/codepage.h"
#include "tests/support/scoped_code_page.h"

namespace {

struct Case {
  UINT codePage;
  const char* text;
  const char* path;     // ExtractFilePath
  const char* dir;      // ExtractFileDir
  const char* name;     // ExtractFileName
  const char* bare;     // ExtractFileNameWithoutExt
  const char* without;  // ExcludeTrailingBackslash
};

// "\x95\x5C" is 表 in Shift-JIS: its trail byte is the backslash's code.
// clang-format off
const Case kCases[] = {
  {CP_UTF8, "C:\\dir\\file.txt", "C:\\dir\\", "C:\\dir", "file.txt", "file", "C:\\dir\\file.txt"},
  {CP_UTF8, "C:\\file.txt", "C:\\", "C:\\", "file.txt", "file", "C:\\file.txt"},
  {CP_UTF8, "C:\\", "C:\\", "C:\\", "", "", "C:"},
  {CP_UTF8, "C:file.txt", "C:", "C:", "file.txt", "file", "C:file.txt"},
  {CP_UTF8, "Z:\\opt\\k\\a.b.exe", "Z:\\opt\\k\\", "Z:\\opt\\k", "a.b.exe", "a.b", "Z:\\opt\\k\\a.b.exe"},
  {CP_UTF8, "Z:\\opt\\k\\", "Z:\\opt\\k\\", "Z:\\opt\\k", "", "", "Z:\\opt\\k"},
  {CP_UTF8, "Z:\\dir.d\\file", "Z:\\dir.d\\", "Z:\\dir.d", "file", "file", "Z:\\dir.d\\file"},
  {CP_UTF8, "\\\\", "\\\\", "\\\\", "", "", "\\"},
  {CP_UTF8, "\\\\server\\share", "\\\\server\\", "\\\\server", "share", "share", "\\\\server\\share"},
  {CP_UTF8, "a.b\\", "a.b\\", "a.b", "", "", "a.b"},
  {CP_UTF8, "file.txt", "", "", "file.txt", "file", "file.txt"},
  {CP_UTF8, "noext", "", "", "noext", "noext", "noext"},
  {CP_UTF8, "", "", "", "", "", ""},
  {CP_UTF8, "http://x.example/a.html", "http:", "http:", "//x.example/a.html", "//x.example/a", "http://x.example/a.html"},
  {CP_UTF8, "MailTo:a@b.jp?subject=from [a.b.exe] user", "MailTo:", "MailTo:",
   "a@b.jp?subject=from [a.b.exe] user", "a@b.jp?subject=from [a.b", "MailTo:a@b.jp?subject=from [a.b.exe] user"},
  // Shift-JIS: the trail byte 0x5C is part of 表, never a delimiter.
  {CP_SHIFT_JIS, "C:\\\x95\x5C\\a.exe", "C:\\\x95\x5C\\", "C:\\\x95\x5C", "a.exe", "a", "C:\\\x95\x5C\\a.exe"},
  {CP_SHIFT_JIS, "C:\\dir\\\x95\x5C", "C:\\dir\\", "C:\\dir", "\x95\x5C", "\x95\x5C", "C:\\dir\\\x95\x5C"},
  {CP_SHIFT_JIS, "C:\\\x95\x5C\\", "C:\\\x95\x5C\\", "C:\\\x95\x5C", "", "", "C:\\\x95\x5C"},
  {CP_SHIFT_JIS, "\x95\x5C", "", "", "\x95\x5C", "\x95\x5C", "\x95\x5C"},
  {CP_SHIFT_JIS, "\x95\x5C.\x95\x5C", "", "", "\x95\x5C.\x95\x5C", "\x95\x5C", "\x95\x5C.\x95\x5C"},
  // The same bytes in UTF-8, where 0x95 starts no character: 0x5C is a backslash there.
  {CP_UTF8, "\x95\x5C", "\x95\x5C", "\x95", "", "", "\x95"},
};
// clang-format on

TEST(FileNames, PathPartsFollowTheDelimiterRules) {
  for (const Case& c : kCases) {
    ScopedCodePage codePage(c.codePage);
    const std::string text = c.text;
    SCOPED_TRACE(testing::Message() << "code page " << c.codePage << ", text \"" << text << "\"");
    EXPECT_EQ(ExtractFilePath(text), c.path);
    EXPECT_EQ(ExtractFileDir(text), c.dir);
    EXPECT_EQ(ExtractFileName(text), c.name);
    EXPECT_EQ(ExtractFileNameWithoutExt(text), c.bare);
    EXPECT_EQ(ExcludeTrailingBackslash(text), c.without);
  }
}

}  // namespace
