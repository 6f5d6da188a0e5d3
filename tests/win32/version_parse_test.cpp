// SPDX-License-Identifier: GPL-3.0-or-later
// The pure readers of .res images and version data, on windres output and damaged copies of it.
#include "platform/win32/version_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/win32/version_fixtures/fixture_paths.h"

namespace {

using kbx::version::Bytes;
using kbx::version::Status;

// Runs the readers of .res images and version blocks directly on bytes in memory. VersionData cuts
// the version block out of an image with FindResVersion, and Text turns an answer of
// FindVersionValue into one comparable string, so that found, missing and malformed results fit
// the same table column. The damage tests copy good bytes, overwrite a length, key or type in
// place, and ask again. Two further loops try every prefix length and require that a found range
// ends inside the prefix.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  // A path that cannot be opened gives an empty vector, not an error, so tests that index into the
  // bytes assert on their size first.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The version data of a .res file, as the reader finds it.
std::vector<std::uint8_t> VersionData(const std::string& resPath) {
  std::vector<std::uint8_t> res = ReadFile(resPath);
  kbx::version::Lookup found = kbx::version::FindResVersion(res);
  EXPECT_EQ(found.status, Status::kFound) << resPath;
  // EXPECT_EQ only records a failure and goes on, so the range must not be used here unless the
  // lookup succeeded.
  if (found.status != Status::kFound) return {};
  auto begin = res.begin() + static_cast<std::ptrdiff_t>(found.range.offset);
  return {begin, begin + static_cast<std::ptrdiff_t>(found.range.size)};
}

// The UTF-16 text of a value up to its first NUL; "<binary N>" for N bytes of binary value;
// "<not found>" or "<malformed>" when there is none.
std::u16string Text(Bytes block, std::u16string_view subBlock) {
  kbx::version::Value value = kbx::version::FindVersionValue(block, subBlock);
  if (value.status == Status::kNotFound) return u"<not found>";
  if (value.status == Status::kMalformed) return u"<malformed>";
  if (!value.text) {
    std::string size = std::to_string(value.size);
    return u"<binary " + std::u16string(size.begin(), size.end()) + u">";
  }
  std::u16string text;
  // Stopping at i + 1 < size drops an odd last byte instead of reading past the value.
  for (std::size_t i = 0; i + 1 < value.size; i += 2) {
    // Units are stored low byte first: B3 30 becomes 0x30B3, コ. Joining bytes needs neither
    // alignment nor a little-endian host.
    char16_t unit = char16_t(block[value.offset + i] | (block[value.offset + i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// Writes low byte first, as version data and .res headers store their numbers. Both at and at + 1
// must lie inside the vector.
void Put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v) {
  bytes[at] = std::uint8_t(v);
  bytes[at + 1] = std::uint8_t(v >> 8);
}

// The low half goes first: 0xFFFFFFF0 is stored as F0 FF FF FF.
void Put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
  Put16(bytes, at, std::uint16_t(v));
  Put16(bytes, at + 2, std::uint16_t(v >> 16));
}

// The offset of the node whose key is `key`: its header (6 bytes) precedes the key.
std::size_t NodeOf(const std::vector<std::uint8_t>& block, std::u16string_view key) {
  std::vector<std::uint8_t> pattern;
  for (char16_t c : key) {
    pattern.push_back(std::uint8_t(c));
    pattern.push_back(std::uint8_t(c >> 8));
  }
  // The NUL is part of the pattern, so a longer key that merely starts with this one does not
  // match. The start is not anchored: a key that is the tail of an earlier one would find that
  // one.
  pattern.push_back(0);
  pattern.push_back(0);
  auto it = std::search(block.begin(), block.end(), pattern.begin(), pattern.end());
  EXPECT_NE(it, block.end());
  // The header is three 16-bit fields: the node's length at 0, its value's length at 2 and its
  // type at 4. The damage helpers rely on these offsets.
  return static_cast<std::size_t>(it - block.begin()) - 6;
}

// The table name is a language and a code page in hex, 0409 and 04E4, the same pair that the
// Translation value holds in binary.
const std::u16string kFileVersion = u"\\StringFileInfo\\040904E4\\FileVersion";
const std::u16string kDescription = u"\\StringFileInfo\\040904E4\\FileDescription";
const std::u16string kTranslation = u"\\VarFileInfo\\Translation";

TEST(VersionParse, FindsValuesInTheProgramsResource) {
  std::vector<std::uint8_t> block = VersionData(KBX_PROGRAM_RES);
  // The root's own length must cover the resource data exactly; an empty optional would compare
  // unequal too.
  ASSERT_EQ(kbx::version::VersionBlockLength(block), block.size());
  struct Case {
    std::u16string subBlock;
    std::u16string text;
  };
  // Keys match in any letter case, and doubled or trailing backslashes are ignored. A key must
  // match whole, so "040904E" finds nothing, and a string has no children to go deeper into.
  // CompanyName and Comment exist with empty text, which differs from "<not found>".
  const Case cases[] = {
      {kFileVersion, u"0.7.11.29"},
      {kDescription, u"WindowsMediaPlayerコンポーネントのテスト"},
      {u"\\StringFileInfo\\040904E4\\InternalName", u"Kestrelbox"},
      {u"\\STRINGFILEINFO\\040904e4\\internalname", u"Kestrelbox"},
      {u"\\\\StringFileInfo\\\\040904E4\\\\InternalName\\", u"Kestrelbox"},
      {u"\\StringFileInfo\\040904E4\\CompanyName", u""},
      {u"\\StringFileInfo\\040904E4\\Comment", u""},
      {u"\\StringFileInfo\\040904E4\\Comments", u"<not found>"},
      {u"\\StringFileInfo\\040904E4\\FileVersion\\Deeper", u"<not found>"},
      {u"\\StringFileInfo\\040904E", u"<not found>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(block, c.subBlock), c.text) << std::string(c.subBlock.begin(), c.subBlock.end());
  }
  kbx::version::Value root = kbx::version::FindVersionValue(block, u"\\");
  ASSERT_EQ(root.status, Status::kFound);
  EXPECT_FALSE(root.text);
  // VS_FIXEDFILEINFO has thirteen 32-bit fields: 13 * 4 = 52.
  ASSERT_EQ(root.size, 52u);
  std::uint32_t signature = 0;
  std::memcpy(&signature, block.data() + root.offset, 4);
  EXPECT_EQ(signature, 0xFEEF04BDu);
  kbx::version::Value translation = kbx::version::FindVersionValue(block, kTranslation);
  ASSERT_EQ(translation.status, Status::kFound);
  EXPECT_FALSE(translation.text);
  // One pair of 16-bit numbers, language and code page.
  EXPECT_EQ(translation.size, 4u);
}

// Name 1 is preferred but not required: the second fixture's version resource has another name and
// is still found.
TEST(VersionParse, PrefersNameOneAmongSeveralVersions) {
  std::vector<std::uint8_t> block = VersionData(VersionFixturePath("two_versions.res"));
  EXPECT_EQ(Text(block, kFileVersion), u"1.0.0.0");
  block = VersionData(VersionFixturePath("named_version.res"));
  EXPECT_EQ(Text(block, u"\\StringFileInfo\\041104B0\\FileVersion"), u"3.1.4.1");
}

// Each damage to the program's version data, and what a query then gives.
TEST(VersionParse, DamagedVersionDataFailsWhereItIsDamaged) {
  const std::vector<std::uint8_t> original = VersionData(KBX_PROGRAM_RES);
  ASSERT_FALSE(original.empty());
  using Damage = std::function<void(std::vector<std::uint8_t>&)>;
  struct Case {
    const char* what;
    Damage damage;
    std::u16string subBlock;
    std::u16string text;
  };
  // Overwrites a node's length field. The lambda copies the string_view, not the characters, so
  // keys must outlive it; string literals do.
  auto length = [](std::u16string_view key, std::uint16_t v) {
    return [=](std::vector<std::uint8_t>& b) { Put16(b, NodeOf(b, key), v); };
  };
  auto valueLength = [](std::u16string_view key, std::uint16_t v) {
    return [=](std::vector<std::uint8_t>& b) { Put16(b, NodeOf(b, key) + 2, v); };
  };
  // A bad length matters only on the path of the query: with StringFileInfo overrun, the fixed
  // part still reads, as it lies in the root before the children. A zero length ends the list,
  // hence not found, not malformed. 6 + 2 * 11 = 28 bytes hold the header and the eleven letters
  // of "FileVersion", but no NUL. An overlong binary value is malformed, while overlong text is
  // cut to its node.
  const Case cases[] = {
      {"root longer than the data", length(u"VS_VERSION_INFO", 0xFFFF), u"\\", u"<malformed>"},
      {"root shorter than its header", length(u"VS_VERSION_INFO", 4), u"\\", u"<malformed>"},
      {"root under another key",
       [](std::vector<std::uint8_t>& b) { b[NodeOf(b, u"VS_VERSION_INFO") + 6] = 'X'; }, u"\\",
       u"<malformed>"},
      {"table longer than its parent", length(u"040904E4", 0xF000), kFileVersion, u"<malformed>"},
      {"string info longer than the root", length(u"StringFileInfo", 0xF000), kFileVersion,
       u"<malformed>"},
      {"string info longer than the root, fixed part", length(u"StringFileInfo", 0xF000), u"\\",
       u"<binary 52>"},
      {"zero length ends the list", length(u"StringFileInfo", 0), kFileVersion, u"<not found>"},
      {"key cut before its NUL", length(u"FileVersion", 6 + 2 * 11), kFileVersion, u"<malformed>"},
      {"translation longer than its node", valueLength(u"Translation", 0x0400), kTranslation,
       u"<malformed>"},
      {"text longer than its node is cut to it", valueLength(u"FileVersion", 0xFFFF), kFileVersion,
       u"0.7.11.29"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case keeps the damages from adding up.
    std::vector<std::uint8_t> block = original;
    c.damage(block);
    EXPECT_EQ(Text(block, c.subBlock), c.text);
  }
  EXPECT_FALSE(kbx::version::VersionBlockLength(
      std::vector<std::uint8_t>(original.begin(), original.end() - 1)));
}

// A cut anywhere: every answer stays inside what is left.
TEST(VersionParse, EveryPrefixAnswersInsideItself) {
  const std::vector<std::uint8_t> block = VersionData(KBX_PROGRAM_RES);
  const std::u16string queries[] = {u"\\", kTranslation, kFileVersion, kDescription,
                                    u"\\StringFileInfo\\040904E4\\Comment"};
  // The bounds include both the empty prefix and the whole block.
  for (std::size_t n = 0; n <= block.size(); ++n) {
    Bytes prefix(block.data(), n);
    for (const std::u16string& query : queries) {
      kbx::version::Value value = kbx::version::FindVersionValue(prefix, query);
      if (value.status == Status::kFound) {
        EXPECT_LE(value.offset + value.size, n) << "cut to " << n;
      }
    }
    std::optional<std::size_t> length = kbx::version::VersionBlockLength(prefix);
    // The root's length field still states the full size, so only the uncut block has a length.
    EXPECT_EQ(length.has_value(), n == block.size()) << "cut to " << n;
  }
}

TEST(VersionParse, DamagedResImagesAreMalformed) {
  const std::vector<std::uint8_t> res = ReadFile(KBX_PROGRAM_RES);
  // windres starts a .res with an empty 32-byte record; the version record follows it.
  constexpr std::size_t kRecord = 32;
  // Guarantees that the writes below, up to kRecord + 11, stay inside the image.
  ASSERT_GT(res.size(), kRecord + 32);
  struct Case {
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> damage;
    Status status;
  };
  // The record starts with its data size at 0 and its header size at 4; the type follows at 8. A
  // 32-bit sum with the huge data size would wrap: 0x40 + 0xFFFFFFF0 gives 0x30. A header of 8
  // bytes ends right before the type. A numbered type keeps its number at 10, so changing it makes
  // a valid record of another kind: not found, not malformed. The intact row shows that the other
  // results come from the damage.
  const Case cases[] = {
      {"intact", [](std::vector<std::uint8_t>&) {}, Status::kFound},
      {"data beyond the image", [](auto& b) { Put32(b, kRecord, 0xFFFFFFF0u); },
       Status::kMalformed},
      {"header beyond the image", [](auto& b) { Put32(b, kRecord + 4, 0x7FFFFFFFu); },
       Status::kMalformed},
      {"header too short to name a type", [](auto& b) { Put32(b, kRecord + 4, 8); },
       Status::kMalformed},
      {"type name without its NUL",
       [](auto& b) {
         Put32(b, kRecord + 4, 12);  // room for two UTF-16 units, neither NUL
         // Two letters "A". The first unit is not 0xFFFF, so the type reads as a name and not as a
         // number.
         Put32(b, kRecord + 8, 0x00410041u);
       },
       Status::kMalformed},
      {"another type", [](auto& b) { Put16(b, kRecord + 10, 10); }, Status::kNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> damaged = res;
    c.damage(damaged);
    EXPECT_EQ(kbx::version::FindResVersion(damaged).status, c.status);
  }
  for (std::size_t n = 0; n <= res.size(); ++n) {
    kbx::version::Lookup found = kbx::version::FindResVersion(Bytes(res.data(), n));
    if (found.status == Status::kFound) {
      EXPECT_LE(found.range.offset + found.range.size, n) << "cut to " << n;
    }
  }
}

}  // namespace
