// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/version_parse.h"

#include <algorithm>

namespace kbx::version {
namespace {

// No bounds check happens here: the caller must already have shown that both bytes lie inside the
// span.
std::uint16_t Read16(Bytes b, std::uint64_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Read32(Bytes b, std::uint64_t at) {
  // The high half is widened to an unsigned 32-bit value before the shift, because a 16-bit value
  // would promote to signed int. The bytes BD 04 EF FE give the halves 0x04BD and 0xFEEF, so
  // 0xFEEF04BD.
  return static_cast<std::uint32_t>(Read16(b, at)) |
         (static_cast<std::uint32_t>(Read16(b, at + 2)) << 16);
}

std::uint64_t Read64(Bytes b, std::uint64_t at) {
  return static_cast<std::uint64_t>(Read32(b, at)) |
         (static_cast<std::uint64_t>(Read32(b, at + 4)) << 32);
}

// True when [at, at + size) lies inside the span; safe against overflow.
bool Fits(Bytes b, std::uint64_t at, std::uint64_t size) {
  // Testing at first keeps the subtraction from wrapping, and the sum at + size, which could wrap
  // for 64-bit file values, is never formed. An empty range at the very end of the span fits.
  return at <= b.size() && size <= b.size() - at;
}

constexpr std::uint64_t Align4(std::uint64_t v) {
  // Rounds up to a multiple of 4: 37 becomes 40, and 40 stays 40.
  return (v + 3) & ~std::uint64_t{3};
}

Lookup Found(std::uint64_t offset, std::uint64_t size) {
  return {Status::kFound, {offset, size}};
}
Lookup Missing() {
  return {Status::kNotFound, {}};
}
Lookup Malformed() {
  return {Status::kMalformed, {}};
}

// ---- .res ----

// A resource type or name: an ordinal (0xFFFF, id) or a NUL-terminated UTF-16 string.
struct ResName {
  // False for a string name, whose text is not kept; id then means nothing, so test isId first.
  bool isId = false;
  std::uint16_t id = 0;
};

// Moves `at` past the name it read, so a second call picks up where the first ended.
std::optional<ResName> ReadResName(Bytes header, std::uint64_t& at) {
  if (!Fits(header, at, 2)) return std::nullopt;
  if (Read16(header, at) == 0xFFFF) {
    if (!Fits(header, at, 4)) return std::nullopt;
    ResName name{true, Read16(header, at + 2)};
    at += 4;
    return name;
  }
  // A string is only stepped over, one UTF-16 unit at a time through its NUL, since the caller
  // compares ids alone.
  for (; Fits(header, at, 2); at += 2) {
    if (Read16(header, at) == 0) {
      at += 2;
      return ResName{};
    }
  }
  return std::nullopt;
}

// ---- PE resource directory ----

constexpr std::uint32_t kHighBit = 0x80000000u;
constexpr std::uint64_t kDirectoryHeaderSize = 16;
constexpr std::uint64_t kDirectoryEntrySize = 8;
constexpr std::uint64_t kDataEntrySize = 16;

struct DirectoryEntry {
  std::uint32_t name = 0;    // an id, or a string's offset with the high bit set
  std::uint32_t target = 0;  // a subdirectory's offset with the high bit set, else a data entry's
};

// The entries of the directory table at `at`, or none when the table leaves the span.
std::optional<std::pair<std::uint64_t, std::uint32_t>> DirectoryEntries(Bytes dir,
                                                                        std::uint64_t at) {
  if (!Fits(dir, at, kDirectoryHeaderSize)) return std::nullopt;
  // The table counts its named entries at offset 12 and its id entries at offset 14; both kinds
  // follow in one array. Adding in 32 bits keeps two large counts from wrapping.
  std::uint32_t count = std::uint32_t{Read16(dir, at + 12)} + Read16(dir, at + 14);
  std::uint64_t first = at + kDirectoryHeaderSize;
  // Checking the whole array once here is what lets EntryAt read without a check of its own.
  if (!Fits(dir, first, std::uint64_t{count} * kDirectoryEntrySize)) return std::nullopt;
  return std::pair{first, count};
}

// Requires `first` from DirectoryEntries on the same span and an index below the count returned
// with it.
DirectoryEntry EntryAt(Bytes dir, std::uint64_t first, std::uint32_t index) {
  std::uint64_t at = first + std::uint64_t{index} * kDirectoryEntrySize;
  return {Read32(dir, at), Read32(dir, at + 4)};
}

// ---- VS_VERSIONINFO ----

// Each node: wLength, wValueLength, wType, the key (UTF-16, NUL-terminated), padding to 32 bits,
// the value, padding to 32 bits, the children. Offsets align relative to the block's start.
constexpr std::uint64_t kNodeHeaderSize = 6;
constexpr std::u16string_view kRootKey = u"VS_VERSION_INFO";

// Offsets count from the start of the block, not of the node. ReadNode keeps keyStart <=
// valueStart <= childrenStart <= end, so differences between them cannot wrap.
struct Node {
  std::uint64_t end = 0;
  std::uint64_t keyStart = 0;
  std::uint64_t keyUnits = 0;
  std::uint64_t valueStart = 0;
  std::uint64_t valueSize = 0;
  std::uint64_t childrenStart = 0;
  bool text = false;
};

// The node at `start`, which must end by `limit`; none when malformed.
std::optional<Node> ReadNode(Bytes block, std::uint64_t start, std::uint64_t limit) {
  if (limit > block.size() || start > limit || limit - start < kNodeHeaderSize) return std::nullopt;
  std::uint64_t length = Read16(block, start);
  // The smallest node is 8 bytes, the header and the NUL of an empty key. This minimum also
  // guarantees that a walk over siblings moves forward.
  if (length < kNodeHeaderSize + 2 || length > limit - start) return std::nullopt;
  Node node;
  node.end = start + length;
  std::uint64_t valueLength = Read16(block, start + 2);
  node.text = Read16(block, start + 4) == 1;
  node.keyStart = start + kNodeHeaderSize;
  std::uint64_t at = node.keyStart;
  for (;; at += 2) {
    if (node.end - at < 2) return std::nullopt;  // no NUL inside the node
    if (Read16(block, at) == 0) break;
  }
  node.keyUnits = (at - node.keyStart) / 2;
  // A node without a value may end right after its key, so alignment could step past the end; the
  // clamp keeps `room` from wrapping. For a root at 0, the 15-unit key starts at 6, its NUL is at
  // 36, and the value starts at Align4(38) = 40.
  node.valueStart = std::min(Align4(at + 2), node.end);
  std::uint64_t room = node.end - node.valueStart;
  // Text lengths count UTF-16 units, binary lengths count bytes: a length of 10 means 20 bytes of
  // text.
  node.valueSize = node.text ? valueLength * 2 : valueLength;
  if (node.valueSize > room) {
    if (!node.text) return std::nullopt;
    // Cuts to whole UTF-16 units: 7 bytes of room leave 6.
    node.valueSize = room & ~std::uint64_t{1};
  }
  node.childrenStart = std::min(Align4(node.valueStart + node.valueSize), node.end);
  return node;
}

// Folds A-Z only, independent of any locale; other characters must match exactly.
char16_t FoldAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

bool KeyEquals(Bytes block, const Node& node, std::u16string_view key) {
  // Comparing lengths first rules out a mere prefix and keeps the loop inside the node's key.
  if (node.keyUnits != key.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (FoldAscii(Read16(block, node.keyStart + 2 * i)) != FoldAscii(key[i])) return false;
  }
  return true;
}

// Looks among the children of `parent` for the one whose key is `key`.
Status FindChild(Bytes block, const Node& parent, std::u16string_view key, Node& child) {
  std::uint64_t at = parent.childrenStart;
  // Fewer bytes than a node header, or a zero length, is padding at the end of the list.
  while (at < parent.end && parent.end - at >= kNodeHeaderSize && Read16(block, at) != 0) {
    // The parent's end is the limit, so a child cannot reach beyond its parent. A malformed child
    // ends the search even if the wanted key would come later.
    std::optional<Node> node = ReadNode(block, at, parent.end);
    if (!node) return Status::kMalformed;
    if (KeyEquals(block, *node, key)) {
      child = *node;
      return Status::kFound;
    }
    // Siblings start on 32-bit boundaries: a node ending at 70 is followed by one at 72. The
    // result may pass the parent's end, which the loop tests before it subtracts.
    at = Align4(node->end);
  }
  return Status::kNotFound;
}

}  // namespace

Lookup FindResVersion(Bytes res) {
  // The fallback, used only once the walk has reached the end without finding the preferred name.
  // A malformed record met on the way therefore fails the lookup even when this is set.
  std::optional<Range> first;
  std::uint64_t at = 0;
  // Fewer than 8 bytes left is padding at the end of the image.
  while (at < res.size() && res.size() - at >= 8) {
    std::uint64_t dataSize = Read32(res, at);
    std::uint64_t headerSize = Read32(res, at + 4);
    // The header must be shown to fit before its end can serve as the start of the data. The
    // minimum of 12 covers the two size fields and makes each round advance.
    if (headerSize < 12 || !Fits(res, at, headerSize) || !Fits(res, at + headerSize, dataSize)) {
      return Malformed();
    }
    // Narrowing to the header keeps a name without a NUL from being read on into the data.
    Bytes header = res.subspan(at, headerSize);
    // The type starts after the two 32-bit sizes, and the name follows it directly.
    std::uint64_t cursor = 8;
    std::optional<ResName> type = ReadResName(header, cursor);
    std::optional<ResName> name = type ? ReadResName(header, cursor) : std::nullopt;
    if (!type || !name) return Malformed();
    if (type->isId && type->id == kVersionResourceType) {
      Range data{at + headerSize, dataSize};
      if (name->isId && name->id == kVersionResourceName) return {Status::kFound, data};
      if (!first) first = data;
    }
    // Records start on 32-bit boundaries: a 32-byte header at 0 with 5 bytes of data ends at 37,
    // so the next record is at 40.
    at = Align4(at + headerSize + dataSize);
  }
  if (first) return {Status::kFound, *first};
  return Missing();
}

bool LooksLikeElf(Bytes header) {
  return header.size() >= 4 && header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' &&
         header[3] == 'F';
}

std::optional<ElfLayout> ParseElfHeader(Bytes header) {
  constexpr std::uint8_t kClass32 = 1, kClass64 = 2, kLittleEndian = 1;
  // The 16 bytes required here cover the identification fields, including the class byte read
  // below.
  if (!LooksLikeElf(header) || header.size() < 16 || header[5] != kLittleEndian) {
    return std::nullopt;
  }
  ElfLayout layout;
  if (header[4] == kClass64 && header.size() >= 64) {
    layout.is64 = true;
    layout.sectionTableOffset = Read64(header, 0x28);
    layout.sectionHeaderSize = Read16(header, 0x3A);
    layout.sectionCount = Read16(header, 0x3C);
    layout.namesIndex = Read16(header, 0x3E);
    // Larger entries are accepted, since ReadElfSection steps by this size; smaller ones could not
    // hold the fields it reads.
    if (layout.sectionHeaderSize < 64) return std::nullopt;
  } else if (header[4] == kClass32 && header.size() >= 52) {
    layout.sectionTableOffset = Read32(header, 0x20);
    layout.sectionHeaderSize = Read16(header, 0x2E);
    layout.sectionCount = Read16(header, 0x30);
    layout.namesIndex = Read16(header, 0x32);
    if (layout.sectionHeaderSize < 40) return std::nullopt;
  } else {
    return std::nullopt;
  }
  return layout;
}

std::optional<ElfSection> ReadElfSection(Bytes table, const ElfLayout& layout,
                                         std::uint64_t index) {
  std::uint64_t entry = layout.sectionHeaderSize;
  // Bounding the index first keeps the product below from wrapping. With 640 bytes and 64-byte
  // entries, index 10 passes this test and is then turned away by Fits.
  if (entry == 0 || index > table.size() / entry) return std::nullopt;
  std::uint64_t at = index * entry;
  if (!Fits(table, at, entry)) return std::nullopt;
  ElfSection section;
  section.name = Read32(table, at);
  section.type = Read32(table, at + 4);
  if (layout.is64) {
    section.offset = Read64(table, at + 24);
    section.size = Read64(table, at + 32);
    section.link = Read32(table, at + 40);
  } else {
    section.offset = Read32(table, at + 16);
    section.size = Read32(table, at + 20);
    section.link = Read32(table, at + 24);
  }
  return section;
}

Lookup FindElfSection(Bytes table, const ElfLayout& layout, Bytes names, std::string_view name) {
  constexpr std::uint32_t kNoBits = 8;
  if (layout.sectionHeaderSize == 0) return Malformed();
  // The count comes from the bytes supplied, not from layout.sectionCount; a partial entry at the
  // end is ignored.
  std::uint64_t count = table.size() / layout.sectionHeaderSize;
  for (std::uint64_t i = 0; i < count; ++i) {
    std::optional<ElfSection> section = ReadElfSection(table, layout, i);
    // The extra byte is the NUL, so that ".rsrc" does not match a longer name starting the same
    // way. A section whose name lies outside the table is skipped rather than failing the search.
    if (!section || !Fits(names, section->name, name.size() + 1)) continue;
    Bytes candidate = names.subspan(section->name, name.size() + 1);
    bool same = std::equal(name.begin(), name.end(), candidate.begin(), [](char a, std::uint8_t b) {
      return static_cast<std::uint8_t>(a) == b;
    });
    if (!same || candidate.back() != 0) continue;
    if (section->type == kNoBits) return Missing();
    // The range is as the section header states it; nothing here compares it with the file's
    // length.
    return Found(section->offset, section->size);
  }
  return Missing();
}

bool LooksLikePe(Bytes header) {
  return header.size() >= 2 && header[0] == 'M' && header[1] == 'Z';
}

std::optional<std::uint32_t> PeHeaderOffset(Bytes dosHeader) {
  constexpr std::uint64_t kNewHeaderField = 0x3C;
  if (!LooksLikePe(dosHeader) || !Fits(dosHeader, kNewHeaderField, 4)) return std::nullopt;
  return Read32(dosHeader, kNewHeaderField);
}

std::optional<PeCoffHeader> ParsePeCoffHeader(Bytes b) {
  if (b.size() < kPeSignatureAndCoffSize || b[0] != 'P' || b[1] != 'E' || b[2] != 0 || b[3] != 0) {
    return std::nullopt;
  }
  // Both offsets include the 4 signature bytes: the fields sit at 2 and 16 in the COFF header
  // itself.
  return PeCoffHeader{Read16(b, 6), Read16(b, 20)};
}

Lookup PeResourceDirectory(Bytes optionalHeader) {
  constexpr std::uint16_t kPe32 = 0x10B, kPe32Plus = 0x20B;
  constexpr std::uint32_t kResourceIndex = 2;
  if (!Fits(optionalHeader, 0, 2)) return Malformed();
  std::uint64_t countAt = 0;
  switch (Read16(optionalHeader, 0)) {
    case kPe32:
      countAt = 92;
      break;
    case kPe32Plus:
      // PE32+ stores the four stack and heap sizes in 8 bytes instead of 4, which moves the
      // directory count 16 bytes further.
      countAt = 108;
      break;
    default:
      return Malformed();
  }
  if (!Fits(optionalHeader, countAt, 4)) return Malformed();
  if (Read32(optionalHeader, countAt) <= kResourceIndex) return Missing();
  // Entries of 8 bytes follow the count, so the resource entry is at 92 + 4 + 16 = 112 for PE32
  // and at 128 for PE32+.
  std::uint64_t entry = countAt + 4 + kResourceIndex * 8;
  if (!Fits(optionalHeader, entry, 8)) return Malformed();
  std::uint32_t rva = Read32(optionalHeader, entry);
  std::uint32_t size = Read32(optionalHeader, entry + 4);
  if (rva == 0 || size == 0) return Missing();
  return Found(rva, size);
}

std::optional<Range> MapRva(Bytes sectionTable, std::uint64_t rva, std::uint64_t size) {
  for (std::uint64_t at = 0; Fits(sectionTable, at, kPeSectionHeaderSize);
       at += kPeSectionHeaderSize) {
    std::uint64_t virtualSize = Read32(sectionTable, at + 8);
    std::uint64_t virtualAddress = Read32(sectionTable, at + 12);
    std::uint64_t rawSize = Read32(sectionTable, at + 16);
    std::uint64_t rawOffset = Read32(sectionTable, at + 20);
    // The larger size decides whether the section covers the address, and the first section that
    // does settles the answer.
    if (rva < virtualAddress || rva - virtualAddress >= std::max(virtualSize, rawSize)) continue;
    std::uint64_t delta = rva - virtualAddress;
    // An address can lie in the section's memory but past its file data; such bytes have no place
    // in the file. Testing delta first keeps the subtraction from wrapping.
    if (delta > rawSize || size > rawSize - delta) return std::nullopt;
    // With a section at RVA 0x3000 and file offset 0x1200, RVA 0x3058 maps to 0x1258.
    return Range{rawOffset + delta, size};
  }
  return std::nullopt;
}

Lookup FindPeVersionData(Bytes directory) {
  // Level 1: types.
  auto types = DirectoryEntries(directory, 0);
  if (!types) return Malformed();
  std::optional<DirectoryEntry> type;
  for (std::uint32_t i = 0; i < types->second && !type; ++i) {
    DirectoryEntry e = EntryAt(directory, types->first, i);
    // A string name has its high bit set, so it can never equal this small id.
    if (e.name == kVersionResourceType) type = e;
  }
  if (!type) return Missing();
  // A type must lead to a subdirectory. Targets are offsets from the start of the whole directory,
  // not from the table holding them.
  if (!(type->target & kHighBit)) return Malformed();
  // Level 2: names.
  auto names = DirectoryEntries(directory, type->target & ~kHighBit);
  if (!names) return Malformed();
  if (names->second == 0) return Missing();
  // The first name stands unless the loop finds the preferred one.
  DirectoryEntry name = EntryAt(directory, names->first, 0);
  for (std::uint32_t i = 0; i < names->second; ++i) {
    DirectoryEntry e = EntryAt(directory, names->first, i);
    if (e.name == kVersionResourceName) {
      name = e;
      break;
    }
  }
  if (!(name.target & kHighBit)) return Malformed();
  // Level 3: languages; the first one's data entry.
  auto languages = DirectoryEntries(directory, name.target & ~kHighBit);
  if (!languages) return Malformed();
  if (languages->second == 0) return Missing();
  DirectoryEntry language = EntryAt(directory, languages->first, 0);
  // The depth is fixed at three levels, so tables that point back at each other cannot cause an
  // endless walk.
  if (language.target & kHighBit) return Malformed();
  if (!Fits(directory, language.target, kDataEntrySize)) return Malformed();
  // The data entry gives an RVA, not an offset into this directory; it needs MapRva to become a
  // file position.
  return Found(Read32(directory, language.target), Read32(directory, language.target + 4));
}

std::optional<std::size_t> VersionBlockLength(Bytes data) {
  std::optional<Node> root = ReadNode(data, 0, data.size());
  if (!root || !KeyEquals(data, *root, kRootKey)) return std::nullopt;
  // The root starts at 0, so its end is its length; bytes after it in the span are not counted.
  return static_cast<std::size_t>(root->end);
}

Value FindVersionValue(Bytes block, std::u16string_view subBlock) {
  std::optional<Node> root = ReadNode(block, 0, block.size());
  if (!root || !KeyEquals(block, *root, kRootKey)) return Value{Status::kMalformed};
  Node node = *root;
  while (!subBlock.empty()) {
    std::size_t separator = subBlock.find(u'\\');
    std::u16string_view key = subBlock.substr(0, separator);
    // Without the npos case, npos + 1 would wrap to 0 and the last key would be taken again
    // forever.
    subBlock = separator == std::u16string_view::npos ? std::u16string_view{}
                                                      : subBlock.substr(separator + 1);
    // Empty keys from leading, doubled or trailing backslashes are skipped, so "\" and an empty
    // string both stay at the root.
    if (key.empty()) continue;
    Node child;
    Status status = FindChild(block, node, key, child);
    if (status != Status::kFound) return {status};
    node = child;
  }
  // A node without a value is still found, with size 0.
  return {Status::kFound, static_cast<std::size_t>(node.valueStart),
          static_cast<std::size_t>(node.valueSize), node.text};
}

}  // namespace kbx::version
