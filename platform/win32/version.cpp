// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/paths.h"
#include "platform/win32/version_parse.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"

using kbx::version::Bytes;
using kbx::version::Lookup;
using kbx::version::Range;
using kbx::version::Status;

namespace {

// Version data is at most 0xFFFF bytes: its root's length is a WORD.
constexpr std::uint64_t kMaxBlockSize = 0xFFFF;
constexpr std::uint64_t kHeaderProbeSize = 64;

constexpr std::size_t Align4(std::size_t v) {
  return (v + 3) & ~std::size_t{3};
}

// The buffer GetFileVersionInfoA fills: the block, then an area for ANSI copies of its strings.
// A string whose UTF-16 value starts at block offset o goes to area offset o / 2 * 3; a unit
// becomes at most three ANSI bytes and values lie at least a node header apart, so the copies
// never overlap and all end within 1.5 times the block's length (plus a NUL).
DWORD BufferSize(std::size_t blockLength) {
  return static_cast<DWORD>(Align4(blockLength) + 2 * blockLength);
}

// A file opened for reading; closed when it goes out of scope.
class File {
 public:
  explicit File(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
  ~File() {
    if (fd_ >= 0) ::close(fd_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int fd() const { return fd_; }

 private:
  int fd_;
};

// Reads exactly the range of the file into `out`. A range beyond the file's end fails with
// `outside`; a read error with its errno's code.
DWORD ReadAt(const File& file, std::uint64_t fileSize, Range range, std::vector<std::uint8_t>& out,
             DWORD outside) {
  if (range.offset > fileSize || range.size > fileSize - range.offset) return outside;
  try {
    out.resize(range.size);
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  std::uint64_t done = 0;
  while (done < range.size) {
    ssize_t n = ::pread(file.fd(), out.data() + done, range.size - done,
                        static_cast<off_t>(range.offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Win32ErrorFromErrno(errno);
    if (n == 0) return outside;  // the file shrank under us
    done += static_cast<std::uint64_t>(n);
  }
  return ERROR_SUCCESS;
}

DWORD ErrorOf(Status status, DWORD notFound) {
  return status == Status::kNotFound ? notFound : ERROR_INVALID_DATA;
}

// The RT_VERSION data of an ELF file: section headers, the section names, then ".rsrc", a .res
// image.
DWORD ReadElfVersionData(const File& file, std::uint64_t fileSize, Bytes header,
                         std::vector<std::uint8_t>& data) {
  std::optional<kbx::version::ElfLayout> layout = kbx::version::ParseElfHeader(header);
  if (!layout) return ERROR_BAD_FORMAT;
  if (layout->sectionTableOffset == 0) return ERROR_RESOURCE_DATA_NOT_FOUND;
  std::uint64_t entry = layout->sectionHeaderSize;

  // Section 0 holds the count and the names' index when they do not fit the ELF header.
  std::vector<std::uint8_t> bytes;
  if (DWORD e =
          ReadAt(file, fileSize, {layout->sectionTableOffset, entry}, bytes, ERROR_BAD_FORMAT))
    return e;
  std::optional<kbx::version::ElfSection> first = kbx::version::ReadElfSection(bytes, *layout, 0);
  if (!first) return ERROR_BAD_FORMAT;
  std::uint64_t count = layout->sectionCount != 0 ? layout->sectionCount : first->size;
  std::uint64_t namesIndex =
      layout->namesIndex == kbx::version::kElfIndexInSection0 ? first->link : layout->namesIndex;
  if (count > fileSize / entry) return ERROR_BAD_FORMAT;

  std::vector<std::uint8_t> table;
  if (DWORD e = ReadAt(file, fileSize, {layout->sectionTableOffset, count * entry}, table,
                       ERROR_BAD_FORMAT))
    return e;
  std::optional<kbx::version::ElfSection> namesSection =
      kbx::version::ReadElfSection(table, *layout, namesIndex);
  if (!namesSection) return ERROR_BAD_FORMAT;
  std::vector<std::uint8_t> names;
  if (DWORD e = ReadAt(file, fileSize, {namesSection->offset, namesSection->size}, names,
                       ERROR_BAD_FORMAT))
    return e;

  Lookup section = kbx::version::FindElfSection(table, *layout, names, ".rsrc");
  if (section.status != Status::kFound) {
    return ErrorOf(section.status, ERROR_RESOURCE_DATA_NOT_FOUND);
  }
  std::vector<std::uint8_t> res;
  if (DWORD e = ReadAt(file, fileSize, section.range, res, ERROR_INVALID_DATA)) return e;
  Lookup version = kbx::version::FindResVersion(res);
  if (version.status != Status::kFound) {
    return ErrorOf(version.status, ERROR_RESOURCE_TYPE_NOT_FOUND);
  }
  auto begin = res.begin() + static_cast<std::ptrdiff_t>(version.range.offset);
  auto size = static_cast<std::ptrdiff_t>(std::min(version.range.size, kMaxBlockSize));
  data.assign(begin, begin + size);
  return ERROR_SUCCESS;
}

// The RT_VERSION data of a PE file: headers, section table, resource directory, then the data.
DWORD ReadPeVersionData(const File& file, std::uint64_t fileSize, Bytes header,
                        std::vector<std::uint8_t>& data) {
  std::optional<std::uint32_t> ntOffset = kbx::version::PeHeaderOffset(header);
  if (!ntOffset) return ERROR_BAD_FORMAT;
  std::vector<std::uint8_t> coffBytes;
  if (DWORD e = ReadAt(file, fileSize, {*ntOffset, kbx::version::kPeSignatureAndCoffSize},
                       coffBytes, ERROR_BAD_FORMAT))
    return e;
  std::optional<kbx::version::PeCoffHeader> coff = kbx::version::ParsePeCoffHeader(coffBytes);
  if (!coff) return ERROR_BAD_FORMAT;

  std::uint64_t optionalOffset = std::uint64_t{*ntOffset} + kbx::version::kPeSignatureAndCoffSize;
  std::vector<std::uint8_t> optional;
  if (DWORD e = ReadAt(file, fileSize, {optionalOffset, coff->optionalHeaderSize}, optional,
                       ERROR_BAD_FORMAT))
    return e;
  Lookup directory = kbx::version::PeResourceDirectory(optional);
  if (directory.status == Status::kMalformed) return ERROR_BAD_FORMAT;
  if (directory.status == Status::kNotFound) return ERROR_RESOURCE_DATA_NOT_FOUND;

  std::vector<std::uint8_t> sections;
  Range sectionTable{optionalOffset + coff->optionalHeaderSize,
                     std::uint64_t{coff->sectionCount} * kbx::version::kPeSectionHeaderSize};
  if (DWORD e = ReadAt(file, fileSize, sectionTable, sections, ERROR_BAD_FORMAT)) return e;

  std::optional<Range> directoryInFile =
      kbx::version::MapRva(sections, directory.range.offset, directory.range.size);
  if (!directoryInFile) return ERROR_INVALID_DATA;
  std::vector<std::uint8_t> directoryBytes;
  if (DWORD e = ReadAt(file, fileSize, *directoryInFile, directoryBytes, ERROR_INVALID_DATA))
    return e;
  Lookup version = kbx::version::FindPeVersionData(directoryBytes);
  if (version.status != Status::kFound) {
    return ErrorOf(version.status, ERROR_RESOURCE_TYPE_NOT_FOUND);
  }
  std::optional<Range> dataInFile = kbx::version::MapRva(
      sections, version.range.offset, std::min(version.range.size, kMaxBlockSize));
  if (!dataInFile) return ERROR_INVALID_DATA;
  return ReadAt(file, fileSize, *dataInFile, data, ERROR_INVALID_DATA);
}

// The file's version data, cut to its root's length.
DWORD ReadVersionBlock(LPCSTR windowsPath, std::vector<std::uint8_t>& block) {
  if (!windowsPath) return ERROR_INVALID_PARAMETER;
  std::optional<std::string> path = WindowsToLinuxPath(windowsPath);
  if (!path) return GetLastError();
  File file(*path);
  if (file.fd() < 0) return Win32ErrorFromErrno(errno);
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0) return Win32ErrorFromErrno(errno);
  if (S_ISDIR(status.st_mode)) return ERROR_ACCESS_DENIED;  // as opening a folder does on Windows
  if (!S_ISREG(status.st_mode)) return ERROR_BAD_FORMAT;
  auto fileSize = static_cast<std::uint64_t>(status.st_size);

  std::vector<std::uint8_t> header;
  if (DWORD e = ReadAt(file, fileSize, {0, std::min(fileSize, kHeaderProbeSize)}, header,
                       ERROR_BAD_FORMAT))
    return e;
  std::vector<std::uint8_t> data;
  DWORD error = ERROR_BAD_FORMAT;
  if (kbx::version::LooksLikeElf(header)) {
    error = ReadElfVersionData(file, fileSize, header, data);
  } else if (kbx::version::LooksLikePe(header)) {
    error = ReadPeVersionData(file, fileSize, header, data);
  }
  if (error != ERROR_SUCCESS) return error;

  std::optional<std::size_t> length = kbx::version::VersionBlockLength(data);
  if (!length) return ERROR_INVALID_DATA;
  data.resize(*length);
  block = std::move(data);
  return ERROR_SUCCESS;
}

// Sub-block names are ASCII in practice; only others go through the code page.
std::u16string SubBlockToWide(std::string_view ansi) {
  bool ascii = std::all_of(ansi.begin(), ansi.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return std::u16string(ansi.begin(), ansi.end());
  return AnsiToWide(ansi);
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR lptstrFilename, DWORD* lpdwHandle) {
  if (lpdwHandle) *lpdwHandle = 0;
  std::vector<std::uint8_t> block;
  if (DWORD error = ReadVersionBlock(lptstrFilename, block)) {
    SetLastError(error);
    return 0;
  }
  return BufferSize(block.size());
}

BOOL GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD /*dwHandle*/, DWORD dwLen, LPVOID lpData) {
  if (!lpData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<std::uint8_t> block;
  if (DWORD error = ReadVersionBlock(lptstrFilename, block)) {
    SetLastError(error);
    return FALSE;
  }
  DWORD needed = BufferSize(block.size());
  if (dwLen < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<std::uint8_t*>(lpData);
  std::memcpy(out, block.data(), block.size());
  std::memset(out + block.size(), 0, needed - block.size());
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
  if (!pBlock || !lpSubBlock || !lplpBuffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The buffer came from GetFileVersionInfoA: the block's root length is its first WORD, and the
  // ANSI area follows the block.
  const auto* base = static_cast<const std::uint8_t*>(pBlock);
  std::size_t length = base[0] | (base[1] << 8);
  kbx::version::Value value =
      kbx::version::FindVersionValue(Bytes(base, length), SubBlockToWide(lpSubBlock));
  if (value.status != Status::kFound) {
    SetLastError(ErrorOf(value.status, ERROR_RESOURCE_TYPE_NOT_FOUND));
    return FALSE;
  }
  // The ANSI copy goes into the spare room GetFileVersionInfoA left for it: const only in name.
  auto* block = const_cast<std::uint8_t*>(base);
  if (!value.text) {
    *lplpBuffer = block + value.offset;
    if (puLen) *puLen = static_cast<UINT>(value.size);
    return TRUE;
  }
  std::u16string units(value.size / 2, u'\0');
  std::memcpy(units.data(), base + value.offset, units.size() * 2);
  std::string ansi = WideToAnsi(units);
  if (ansi.empty() || ansi.back() != '\0') ansi.push_back('\0');
  if (ansi.size() > units.size() * 3 + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::uint8_t* copy = block + Align4(length) + value.offset / 2 * 3;
  std::memcpy(copy, ansi.data(), ansi.size());
  *lplpBuffer = copy;
  // A string's length: its ANSI bytes including the terminating NUL, as the ANSI form counts.
  if (puLen) *puLen = static_cast<UINT>(ansi.size());
  return TRUE;
}
