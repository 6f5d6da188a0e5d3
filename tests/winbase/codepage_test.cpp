// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/winbase/codepage.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../support/scoped_code_page.h"
#include "platform/winbase/errors.h"

namespace {

// "表示" in code page 932: 0x95 0x5C 0x8E 0xA6; the first trail byte is the backslash.
const char kHyoujiCp932[] = "\x95\x5C\x8E\xA6";

}  // namespace

TEST(CodePage, Utf8RoundTripsThroughUtf16) {
  const std::string text = "Z:\\tmp\\ファイル選択 — 🎵.mp4";
  std::u16string wide = AnsiToWide(text);
  EXPECT_EQ(wide.size(), 22u);  // the note is a surrogate pair
  EXPECT_EQ(WideToAnsi(wide), text);
}

TEST(CodePage, Cp932RoundTripsATrailBackslash) {
  ScopedCodePage cp(CP_SHIFT_JIS);
  EXPECT_EQ(AnsiToWide(kHyoujiCp932), u"表示");
  EXPECT_EQ(WideToAnsi(u"表示"), kHyoujiCp932);
  EXPECT_EQ(AnsiToUtf8(kHyoujiCp932), "表示");
  EXPECT_EQ(Utf8ToAnsi("表示"), kHyoujiCp932);
}

TEST(MultiByteToWideChar, QueriesSizesAndRefusesSmallBuffers) {
  const char* text = "abc";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 4);  // with the NUL
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 3, nullptr, 0), 3);
  WCHAR small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  WCHAR out[4];
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, out, 4), 4);
  EXPECT_EQ(std::u16string(out), u"abc");
}

TEST(MultiByteToWideChar, InvalidInputFailsOnlyWhenAskedTo) {
  const char bad[] =
      "a\xFF"
      "b";
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bad, 3, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  WCHAR out[8] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, bad, 3, out, 8), 3);
  EXPECT_EQ(out[1], u'\uFFFD');
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "x", 1, out, 8), 0);  // unsupported code page
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WideCharToMultiByte, ReportsTheDefaultCharacter) {
  char out[16] = {};
  BOOL usedDefault = FALSE;
  int n = WideCharToMultiByte(CP_SHIFT_JIS, 0, u"a\u00E9表", 3, out, sizeof out, "?", &usedDefault);
  ASSERT_EQ(n, 4);  // 'a', '?', two bytes for 表
  EXPECT_EQ(std::string(out, 2), "a?");
  EXPECT_TRUE(usedDefault);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"表", -1, nullptr, 0, nullptr, nullptr), 4);
}

TEST(IsDBCSLeadByteEx, KnowsTheShiftJisLeadRanges) {
  struct Case {
    BYTE byte;
    bool lead;
  };
  for (Case c :
       {Case{0x80, false}, Case{0x81, true}, Case{0x9F, true}, Case{0xA0, false}, Case{0xDF, false},
        Case{0xE0, true}, Case{0xFC, true}, Case{0xFD, false}, Case{0x5C, false}}) {
    EXPECT_EQ(IsDBCSLeadByteEx(CP_SHIFT_JIS, c.byte) != 0, c.lead) << int(c.byte);
  }
  EXPECT_FALSE(IsDBCSLeadByteEx(CP_UTF8, 0x81));
}

TEST(CharPrevExA, NeverSplitsADoubleByteCharacter) {
  // "\表\" : the backslash in the middle of 表 is a trail byte, not a delimiter.
  const char text[] = "a\\\x95\x5C\\";
  const char* end = text + std::strlen(text);
  const char* last = CharPrevExA(CP_SHIFT_JIS, text, end, 0);
  EXPECT_EQ(last, text + 4);  // the final backslash
  const char* before = CharPrevExA(CP_SHIFT_JIS, text, last, 0);
  EXPECT_EQ(before, text + 2);  // the whole of 表, not its trail byte
  EXPECT_EQ(CharPrevExA(CP_SHIFT_JIS, text, text, 0), text);
  // In UTF-8 every byte steps back by one.
  EXPECT_EQ(CharPrevExA(CP_UTF8, text, last, 0), text + 3);
}
