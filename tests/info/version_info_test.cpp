// SPDX-License-Identifier: GPL-3.0-or-later
// GetVersionInfoValue and VersionInfoKeys on the program's own executable and on fixtures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/scoped_code_page.h"
#include "info/Info.h"
#include "platform/win32/paths.h"
#include "platform/winbase/codepage.h"
#include "tests/win32/version_fixtures/fixture_paths.h"

namespace {

// Also read as a path of its own in the last test, where a folder stands in place of a file.
const std::string kFixtureDir = KBX_VERSION_FIXTURE_DIR;

// The path comes from the build and goes through Windows(), like the other build paths below,
// before GetVersionInfoValue gets it.
std::string Program() {
  return Windows(KBX_PROGRAM_FILE);
}

// ElementsAre compares the whole sequence, so an added, dropped or moved key fails here. The last
// test walks the same list.
TEST(VersionInfoKeys, AreTheTwelveStandardKeysInOrder) {
  EXPECT_THAT(
      std::vector<std::string>(VersionInfoKeys.begin(), VersionInfoKeys.end()),
      testing::ElementsAre("Comments", "CompanyName", "FileDescription", "FileVersion",
                           "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFilename",
                           "PrivateBuild", "ProductName", "ProductVersion", "SpecialBuild"));
}

// The values are literals, so a new version number or description in the program's resource has to
// be entered here as well. "fileversion" gives the same text as "FileVersion": case does not count
// in a key.
TEST(GetVersionInfoValue, ReadsTheProgramsOwnResource) {
  struct Case {
    std::string key;
    std::string value;
  };
  const Case cases[] = {
      {"FileVersion", "0.7.11.29"},
      {"FileDescription", "WindowsMediaPlayerコンポーネントのテスト"},
      {"InternalName", "Kestrelbox"},
      {"OriginalFilename", "Kestrelbox.exe"},
      {"LegalCopyright", KBX_LEGAL_COPYRIGHT},
      {"CompanyName", ""},
      {"Comments", ""},  // the resource spells it "Comment"
      {"fileversion", "0.7.11.29"},
      {"ProductVersion", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetVersionInfoValue(c.key, Program()), c.value) << c.key;
  }
}

TEST(GetVersionInfoValue, DescriptionComesInTheScopedCodePage) {
  // In place before both reads, as the expected bytes belong to this code page. The description is
  // the one the test above expects: 18 ASCII letters of one byte, then 11 Japanese characters of
  // two bytes, 22 bytes for that part.
  ScopedCodePage shiftJis(CP_SHIFT_JIS);
  EXPECT_EQ(
      GetVersionInfoValue("FileDescription", Program()),
      "WindowsMediaPlayer"
      "\x83\x52\x83\x93\x83\x7C\x81\x5B\x83\x6C\x83\x93\x83\x67\x82\xCC\x83\x65\x83\x58\x83\x67");
  // Full-width blanks are double-byte characters above 32: trimming keeps them.
  EXPECT_EQ(GetVersionInfoValue("ProductName", Fixture("padded_values.dll")),
            "\x81\x40\x81\x75\x83\x65\x83\x58\x83\x67\x81\x76\x81\x40");
}

TEST(GetVersionInfoValue, FixturesReadTheSameInEveryContainer) {
  struct Case {
    std::string fixture;
    std::string key;
    std::string value;
  };
  // Trimming goes by character code, up to 32, so "\x7F" stays although it is a control character.
  // Damaged data, as in truncated_block and overrun_child, has to give empty text and not an
  // exception.
  const Case cases[] = {
      // The first translation is 0x0411/0x03A4; tables under other names do not count, even the
      // one the second translation names.
      {"first_translation_other_table", "FileVersion", ""},
      {"first_translation_other_table", "FileDescription", ""},
      {"japanese_translation", "FileVersion", "4.11.3.164"},
      {"japanese_translation", "FileDescription", "日本語の説明"},
      // Blanks and control characters go at both ends only.
      {"padded_values", "FileDescription", "Kestrel  box"},
      {"padded_values", "Comments", "x\ty"},
      {"padded_values", "CompanyName", ""},
      {"padded_values", "InternalName", "inner"},
      {"padded_values", "LegalTrademarks", ""},
      {"padded_values", "ProductName", "　「テスト」　"},
      {"padded_values", "ProductVersion", "\x7F"},
      // Stored lengths that count NULs after the text, or no NUL at all.
      {"counted_nuls", "FileVersion", "1.2"},
      {"counted_nuls", "ProductName", "x"},
      {"counted_nuls", "Comments", "ab"},
      {"no_translation", "FileVersion", ""},
      {"empty_translation", "FileVersion", ""},
      {"named_version", "FileVersion", "3.1.4.1"},
      {"two_versions", "FileVersion", "1.0.0.0"},
      {"no_version", "FileVersion", ""},
      {"truncated_block", "FileVersion", ""},
      {"overrun_child", "FileVersion", ""},
  };
  for (const Case& c : cases) {
    for (const char* container : {".elf", ".elf32", ".dll"}) {
      // The suffix picks the container: "padded_values" is read from padded_values.elf,
      // padded_values.elf32 and padded_values.dll, and one expected value has to fit all three.
      const std::string path = Fixture(c.fixture + container);
      EXPECT_EQ(GetVersionInfoValue(c.key, path), c.value)
          << c.fixture << container << " " << c.key;
    }
  }
}

// An exception fails this test just as a stray text does, so an absent file, a resource script, a
// folder and an empty path must all end in an empty result. Twelve keys on five paths make 60
// reads.
TEST(GetVersionInfoValue, FilesWithoutVersionDataGiveEmptyTextForEveryKey) {
  const std::string paths[] = {
      Fixture("absent.exe"),
      Windows(std::string(KBX_VERSION_FIXTURE_SOURCE_DIR) + "/padded_values.rc"),
      Windows(kFixtureDir),
      "C:\\Program Files\\Kestrelbox\\Kestrelbox.exe",
      "",
  };
  for (const std::string& path : paths) {
    for (const char* key : VersionInfoKeys) {
      EXPECT_EQ(GetVersionInfoValue(key, path), "") << path << " " << key;
    }
  }
}

}  // namespace
