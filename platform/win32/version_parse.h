// SPDX-License-Identifier: GPL-3.0-or-later
// Readers of the formats that carry a version resource, for the version library.
// Every function here works on a byte span it is given and answers with offsets into that span
// or values read from it: no I/O, no allocation, no read outside the span, whatever the bytes.
// Numbers in all these formats are little endian.
//
//   ELF file -> section ".rsrc" -> a compiled .res file -> RT_VERSION record (name 1, else first)
//   PE file  -> resource directory -> type 16 / name (1, else first) / first language -> data
//   version data (VS_VERSIONINFO) -> nodes found by key: "\StringFileInfo\040904E4\FileVersion"
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kbx::version {

using Bytes = std::span<const std::uint8_t>;

// The resource type of version data.
constexpr std::uint16_t kVersionResourceType = 16;
// The name that version data normally carries (VS_VERSION_INFO); preferred when several exist.
constexpr std::uint16_t kVersionResourceName = 1;

enum class Status { kFound, kNotFound, kMalformed };

// [offset, offset + size) in whatever the offset is relative to: a span, a file, an RVA.
struct Range {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
};

struct Lookup {
  Status status = Status::kNotFound;
  Range range;
};

// ---- Compiled resource files (.res) ----

// The data of the RT_VERSION resource named 1 in a .res image, else of the first RT_VERSION
// resource; the range lies inside `res`. Malformed when a record's sizes leave the image.
Lookup FindResVersion(Bytes res);

// ---- ELF ----

struct ElfLayout {
  bool is64 = false;
  std::uint64_t sectionTableOffset = 0;
  std::uint32_t sectionHeaderSize = 0;
  std::uint32_t sectionCount = 0;  // 0: the count is section 0's size
  std::uint32_t namesIndex = 0;    // kElfIndexInSection0: the index is section 0's link
};

constexpr std::uint32_t kElfIndexInSection0 = 0xFFFF;

struct ElfSection {
  std::uint32_t name = 0;
  std::uint32_t type = 0;
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  std::uint32_t link = 0;
};

// True when the bytes start with the ELF magic.
bool LooksLikeElf(Bytes header);
// The section table's place from the first bytes of a little-endian ELF file (32 or 64 bit);
// none when they are not one.
std::optional<ElfLayout> ParseElfHeader(Bytes header);
// Section header `index` of a section table read whole; none when it is not inside it.
std::optional<ElfSection> ReadElfSection(Bytes table, const ElfLayout& layout, std::uint64_t index);
// The file range of the section named `name`, found by the section-name table `names`.
// Not found also for a section without contents in the file (SHT_NOBITS).
Lookup FindElfSection(Bytes table, const ElfLayout& layout, Bytes names, std::string_view name);

// ---- PE ----

struct PeCoffHeader {
  std::uint32_t sectionCount = 0;
  std::uint32_t optionalHeaderSize = 0;
};

constexpr std::size_t kPeSignatureAndCoffSize = 24;
constexpr std::size_t kPeSectionHeaderSize = 40;

// True when the bytes start with the MZ magic of a DOS/PE file.
bool LooksLikePe(Bytes header);
// The file offset of the "PE\0\0" signature from the DOS header; none when it is too short.
std::optional<std::uint32_t> PeHeaderOffset(Bytes dosHeader);
// The COFF file header after the signature; none without the signature.
std::optional<PeCoffHeader> ParsePeCoffHeader(Bytes signatureAndCoff);
// The resource directory's RVA and size from the optional header (PE32 or PE32+).
Lookup PeResourceDirectory(Bytes optionalHeader);
// The file range that holds `size` bytes at `rva`, by the section table; none when no section's
// file data holds them all.
std::optional<Range> MapRva(Bytes sectionTable, std::uint64_t rva, std::uint64_t size);
// The RVA and size of the version data in a resource directory read from its start: type 16,
// the name 1 if present else the first name, the first language.
Lookup FindPeVersionData(Bytes directory);

// ---- Version data (VS_VERSIONINFO) ----

// The length of the version data that starts the span: the root's own length, which must fit in
// the span, with the key "VS_VERSION_INFO". None when malformed.
std::optional<std::size_t> VersionBlockLength(Bytes data);

struct Value {
  Status status = Status::kNotFound;
  std::size_t offset = 0;  // of the value in the block
  std::size_t size = 0;    // in bytes
  bool text = false;       // UTF-16 text (wType 1); binary otherwise
};

// The value of the node that `subBlock` names, its keys separated by backslashes and compared
// without case (A-Z fold); "\" names the root, whose value is VS_FIXEDFILEINFO. A text value
// longer than its node is cut to the node; a binary one is malformed.
Value FindVersionValue(Bytes block, std::u16string_view subBlock);

}  // namespace kbx::version
