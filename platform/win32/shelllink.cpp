// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/shelllink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/com/object.h"
#include "platform/win32/paths.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"

namespace {

// The header's link flags.
constexpr DWORD kHasLinkInfo = 0x00000002;
// Each flag announces an optional part of the file. Serialize sets it under the same emptiness
// test that decides whether the part is written, so flags and contents have to change together.
constexpr DWORD kHasWorkingDir = 0x00000010;
constexpr DWORD kHasArguments = 0x00000020;
constexpr DWORD kIsUnicode = 0x00000080;

// The sum of the fixed fields Serialize writes before any optional part: 4 + 16 + 4 + 4 + 24 + 4 +
// 4 + 4 + 2 + 2 + 4 + 4 = 76 bytes.
constexpr DWORD kHeaderSize = 0x4C;
// Seven DWORDs; the longer form below adds the two offsets of the UTF-16 strings, making nine.
constexpr DWORD kLinkInfoHeaderSize = 0x1C;
constexpr DWORD kLinkInfoHeaderSizeWithUnicode = 0x24;
constexpr DWORD kVolumeIdAndLocalBasePath = 0x1;
constexpr DWORD kDriveFixed = 3;
// Four DWORDs: size, drive type, serial number and label offset.
constexpr DWORD kVolumeIdHeaderSize = 0x10;

constexpr DWORD kFileAttributeReadOnly = 0x01;
constexpr DWORD kFileAttributeDirectory = 0x10;
constexpr DWORD kFileAttributeArchive = 0x20;

// 100-nanosecond intervals between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kUnixEpochAsFileTime = 116444736000000000;

// What the header and the volume id tell of the target, read when the path is set.
struct TargetFacts {
  DWORD attributes = 0;
  std::uint64_t creationTime = 0, accessTime = 0, writeTime = 0;
  DWORD size = 0;  // the low 32 bits, as the format keeps them
  DWORD volumeSerial = 0;
};

// Scales seconds by 10,000,000 and nanoseconds by 1/100 to reach 100-nanosecond units, so one
// second after 1970 gives 116444736010000000. Times before 1601 would be negative and become 0.
std::uint64_t FileTimeOf(const struct statx_timestamp& t) {
  const std::int64_t value = kUnixEpochAsFileTime + t.tv_sec * 10000000 + t.tv_nsec / 100;
  return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

// Facts of the file a Windows path names; all zero when it cannot be placed or does not exist.
// Not every file system records a birth time (some report zero): the last change of the
// contents stands in for it then.
TargetFacts FactsOf(const std::string& windowsPath) {
  TargetFacts facts;
  const auto linuxPath = WindowsToLinuxPath(windowsPath);
  struct statx st {};
  // With no flags statx follows symbolic links, so the facts describe the file at the end of the
  // link.
  if (!linuxPath ||
      statx(AT_FDCWD, linuxPath->c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) {
    return facts;
  }
  if (S_ISDIR(st.stx_mode))
    facts.attributes = kFileAttributeDirectory;
  else
    facts.attributes = kFileAttributeArchive;
  // Read-only means that no write bit is set for owner, group or others; it does not ask whether
  // this process may write.
  if ((st.stx_mode & 0222) == 0) facts.attributes |= kFileAttributeReadOnly;
  facts.writeTime = FileTimeOf(st.stx_mtime);
  facts.accessTime = FileTimeOf(st.stx_atime);
  const bool hasBirth =
      (st.stx_mask & STATX_BTIME) && (st.stx_btime.tv_sec || st.stx_btime.tv_nsec);
  facts.creationTime = hasBirth ? FileTimeOf(st.stx_btime) : facts.writeTime;
  // A 5 GiB file (5368709120 bytes) is recorded as 1073741824.
  facts.size = static_cast<DWORD>(st.stx_size & 0xFFFFFFFFu);
  // The device number, cut to 32 bits, serves as the volume's serial number.
  facts.volumeSerial = static_cast<DWORD>(makedev(st.stx_dev_major, st.stx_dev_minor));
  return facts;
}

// Little-endian output.
class ByteWriter {
 public:
  void U16(std::uint16_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void U64(std::uint64_t v) { Put(v, 8); }
  // Appends the bytes without a terminator or a count; callers write those themselves. The same
  // holds for Wide.
  void Text(const std::string& bytes) { out_.append(bytes); }
  void Byte(char c) { out_.push_back(c); }
  void Wide(std::u16string_view text) {
    for (char16_t unit : text) U16(unit);
  }
  // The first three fields are numbers and go out low byte first, while Data4 is a byte array and
  // keeps its order. A Data1 of 0x00021401 becomes 01 14 02 00.
  void Guid(const GUID& g) {
    U32(g.Data1);
    U16(g.Data2);
    U16(g.Data3);
    for (BYTE b : g.Data4) out_.push_back(static_cast<char>(b));
  }
  // A mutable reference, so that Serialize can move the finished buffer out instead of copying it.
  std::string& Bytes() { return out_; }

 private:
  // Shifting makes the output independent of the host's byte order: 0x1234 with a count of 2 gives
  // 34 12.
  void Put(std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  std::string out_;
};

bool IsAscii(const std::string& text) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and pass the
  // test.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// LinkInfo with a volume id and the local base path; the common path suffix is empty.
void WriteLinkInfo(ByteWriter& out, const std::string& path, const TargetFacts& facts) {
  // The offsets are all computed before anything is written and must match the order of the writes
  // below. For an ASCII path of 8 bytes: volume id at 28, path at 28 + 17 = 45, suffix at 45 + 8 +
  // 1 = 54, total size 55.
  const bool unicode = !IsAscii(path);
  const std::u16string widePath = unicode ? AnsiToWide(path) : std::u16string();
  const DWORD headerSize = unicode ? kLinkInfoHeaderSizeWithUnicode : kLinkInfoHeaderSize;
  const DWORD volumeIdSize = kVolumeIdHeaderSize + 1;  // an empty volume label
  const DWORD volumeIdOffset = headerSize;
  const DWORD localBasePathOffset = volumeIdOffset + volumeIdSize;
  const DWORD commonPathSuffixOffset = localBasePathOffset + DWORD(path.size()) + 1;
  const DWORD localBasePathUnicodeOffset = commonPathSuffixOffset + 1;
  // Offsets count bytes, so the UTF-16 length is doubled, terminator included. For a non-ASCII
  // path of 8 ANSI bytes and 8 units, the ANSI path is at 53, its suffix at 62, the wide path at
  // 63 and the wide suffix at 63 + 18 = 81, for a total of 83.
  const DWORD commonPathSuffixUnicodeOffset =
      localBasePathUnicodeOffset + 2 * (DWORD(widePath.size()) + 1);
  const DWORD size = unicode ? commonPathSuffixUnicodeOffset + 2 : commonPathSuffixOffset + 1;

  out.U32(size);
  out.U32(headerSize);
  out.U32(kVolumeIdAndLocalBasePath);
  out.U32(volumeIdOffset);
  out.U32(localBasePathOffset);
  out.U32(0);  // no common network relative link
  out.U32(commonPathSuffixOffset);
  // These two offsets exist only in the longer header; writing them with the short header size
  // would shift all that follows.
  if (unicode) {
    out.U32(localBasePathUnicodeOffset);
    out.U32(commonPathSuffixUnicodeOffset);
  }
  out.U32(volumeIdSize);
  out.U32(kDriveFixed);
  out.U32(facts.volumeSerial);
  out.U32(kVolumeIdHeaderSize);  // the label follows the volume id's header
  out.Byte('\0');
  out.Text(path);
  out.Byte('\0');
  out.Byte('\0');  // the common path suffix
  if (unicode) {
    out.Wide(widePath);
    out.U16(0);
    out.U16(0);
  }
}

// Continues after partial writes and after interruptions by a signal. On failure errno is left as
// write set it, for the caller to read.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes `bytes` to `linuxPath` through a temporary file in the same folder and a rename.
// Returns 0 or the Win32 error.
DWORD ReplaceFile(const std::string& linuxPath, const std::string& bytes) {
  const auto slash = linuxPath.rfind('/');
  // A path without a slash, or one ending in a slash, names no file inside a folder.
  if (slash == std::string::npos || slash + 1 == linuxPath.size()) return ERROR_PATH_NOT_FOUND;
  const std::string folder = slash == 0 ? std::string("/") : linuxPath.substr(0, slash);
  // The process id keeps names of different processes apart, the counter those of saves within
  // this one.
  static std::atomic<unsigned> counter{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = folder + (folder == "/" ? "" : "/") + ".kbx-link-" + std::to_string(getpid()) +
                "-" + std::to_string(++counter) + ".tmp";
    // O_EXCL makes open fail on an existing name rather than reuse that file. The mode is narrowed
    // by the process's umask.
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name clash is worth another attempt; any other error would come back, and errno is
    // kept for the test below.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    // Creating a file, a missing name can only be a missing folder.
    return errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
  }
  // Keeps the first failure, because the later close and unlink may change errno.
  int err = 0;
  // The data is flushed before the rename, so that the name is not moved to a file whose contents
  // have yet to reach the disk.
  if (!WriteAll(fd, bytes) || fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  // The temporary file is in the target's folder, so the rename normally stays within one file
  // system and replaces an old file in a single step.
  if (err == 0 && rename(temporary.c_str(), linuxPath.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temporary.c_str());
    return Win32ErrorFromErrno(err);
  }
  return 0;
}

// Copies `text` into a caller's buffer of `size` characters, cut to fit.
HRESULT CopyOut(const std::string& text, LPSTR buffer, int size) {
  // The size includes the terminating NUL, so zero leaves no room even for an empty text.
  if (!buffer || size <= 0) return E_INVALIDARG;
  // With a size of 4, "abcdef" is copied as "abc"; a size of 1 yields an empty string.
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size) - 1);
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return S_OK;
}

// The setters store ANSI text and mark the object changed; Save converts the state to bytes
// through Serialize and hands them to ReplaceFile. The target's facts are read in SetPath, not in
// Save, so later changes to the target file do not show in the link until the path is set again.
class ShellLink final : public ComObject<IShellLinkA, IPersistFile, IPersist> {
 public:
  // --- IShellLinkA ---
  HRESULT GetPath(LPSTR file, int size, WIN32_FIND_DATAA*, DWORD) override {
    HRESULT hr = CopyOut(path_, file, size);
    // The buffer holds an empty string in the S_FALSE case, so it can be read either way.
    return SUCCEEDED(hr) && path_.empty() ? S_FALSE : hr;
  }
  HRESULT GetIDList(PIDLIST_ABSOLUTE*) override { return E_NOTIMPL; }
  HRESULT SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
  HRESULT GetDescription(LPSTR, int) override { return E_NOTIMPL; }
  HRESULT SetDescription(LPCSTR) override { return E_NOTIMPL; }
  HRESULT GetWorkingDirectory(LPSTR directory, int size) override {
    return CopyOut(workingDirectory_, directory, size);
  }
  HRESULT SetWorkingDirectory(LPCSTR directory) override {
    return Set(workingDirectory_, directory);
  }
  HRESULT GetArguments(LPSTR arguments, int size) override {
    return CopyOut(arguments_, arguments, size);
  }
  HRESULT SetArguments(LPCSTR arguments) override { return Set(arguments_, arguments); }
  HRESULT GetHotkey(WORD*) override { return E_NOTIMPL; }
  HRESULT SetHotkey(WORD) override { return E_NOTIMPL; }
  HRESULT GetShowCmd(int*) override { return E_NOTIMPL; }
  HRESULT SetShowCmd(int) override { return E_NOTIMPL; }
  HRESULT GetIconLocation(LPSTR, int, int*) override { return E_NOTIMPL; }
  HRESULT SetIconLocation(LPCSTR, int) override { return E_NOTIMPL; }
  HRESULT SetRelativePath(LPCSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT Resolve(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT SetPath(LPCSTR file) override {
    // A null is refused before anything changes. An empty text is stored, and clears the old path,
    // although the call then fails.
    HRESULT hr = Set(path_, file);
    if (FAILED(hr)) return hr;
    // A target that does not exist is accepted: its facts are all zero and the call still returns
    // S_OK.
    target_ = FactsOf(path_);
    // A link to nothing is never written: an empty target is refused, and so is every save
    // until a target is set.
    targetRefused_ = path_.empty();
    return targetRefused_ ? HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) : S_OK;
  }

  // --- IPersistFile ---
  HRESULT GetClassID(CLSID* classId) override {
    return classId ? (*classId = CLSID_ShellLink, S_OK) : E_POINTER;
  }
  // S_FALSE is a success code too, so callers must compare with S_OK rather than use SUCCEEDED.
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  HRESULT Save(LPCOLESTR fileName, BOOL remember) override {
    // Without a name and a remembered file there is nowhere to save; this return sets no error
    // info, unlike the failures below.
    if (!fileName && currentFile_.empty()) return E_INVALIDARG;
    if (targetRefused_) return Failed(ERROR_PATH_NOT_FOUND);
    const std::u16string name = fileName ? std::u16string(fileName) : currentFile_;
    const std::string ansiName = WideToAnsi(name);
    // The path mapping takes ANSI text. Converting back and comparing shows whether a character
    // was lost, which would otherwise save under a different name.
    if (AnsiToWide(ansiName) != name) return Failed(ERROR_NO_UNICODE_TRANSLATION);
    const auto linuxPath = WindowsToLinuxPath(ansiName);
    if (!linuxPath) return Failed(ERROR_PATH_NOT_FOUND);
    std::string bytes;
    // As an HRESULT, ERROR_INVALID_PARAMETER is the same value as E_INVALIDARG.
    if (!Serialize(bytes)) return Failed(ERROR_INVALID_PARAMETER);
    if (DWORD error = ReplaceFile(*linuxPath, bytes)) return Failed(error);
    // Without `remember` the file is a mere copy: the object keeps its current file and its
    // changed state.
    if (remember) {
      currentFile_ = name;
      dirty_ = false;
    }
    return S_OK;
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* fileName) override {
    if (!fileName) return E_POINTER;
    *fileName = nullptr;
    if (currentFile_.empty()) return S_FALSE;
    // Room for the terminator as well: a name of 2 units takes (2 + 1) * 2 = 6 bytes.
    const std::size_t bytes = (currentFile_.size() + 1) * sizeof(OLECHAR);
    // Ownership passes to the caller, who frees the copy with CoTaskMemFree.
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, currentFile_.c_str(), bytes);
    *fileName = copy;
    return S_OK;
  }

 private:
  // Marks the object changed even when the new value equals the old one.
  HRESULT Set(std::string& field, LPCSTR value) {
    if (!value) return E_INVALIDARG;
    field = value;
    dirty_ = true;
    return S_OK;
  }

  // Records the message and returns the matching HRESULT, so that Save can report and leave in one
  // statement.
  static HRESULT Failed(DWORD error) {
    SetErrorInfoText(u"", AnsiToWide(SysErrorMessage(error)), IID_IPersistFile);
    return HRESULT_FROM_WIN32(error);
  }

  // The whole file; false when a text is too long for the format's 16-bit counts.
  bool Serialize(std::string& bytes) const {
    // Converted first, because the limit and the stored counts are in UTF-16 units, not ANSI
    // bytes.
    const std::u16string workingDirectory = AnsiToWide(workingDirectory_);
    const std::u16string arguments = AnsiToWide(arguments_);
    if (workingDirectory.size() > 0xFFFF || arguments.size() > 0xFFFF) return false;
    // A link with a path and arguments but no working directory gets 0x80 | 0x02 | 0x20 = 0xA2.
    DWORD flags = kIsUnicode;
    if (!path_.empty()) flags |= kHasLinkInfo;
    if (!workingDirectory.empty()) flags |= kHasWorkingDir;
    if (!arguments.empty()) flags |= kHasArguments;

    ByteWriter out;
    out.U32(kHeaderSize);
    out.Guid(CLSID_ShellLink);
    out.U32(flags);
    out.U32(target_.attributes);
    out.U64(target_.creationTime);
    out.U64(target_.accessTime);
    out.U64(target_.writeTime);
    out.U32(target_.size);
    out.U32(0);  // icon index
    out.U32(SW_SHOWNORMAL);
    out.U16(0);  // no hot key
    out.U16(0);
    out.U32(0);
    out.U32(0);
    if (!path_.empty()) WriteLinkInfo(out, path_, target_);
    // The strings carry no tag: a reader tells them apart by the flags and this fixed order,
    // working directory first.
    for (const std::u16string* text : {&workingDirectory, &arguments}) {
      if (text->empty()) continue;
      // The count is in units and no terminator follows. The length check above keeps this cast
      // from losing bits.
      out.U16(static_cast<std::uint16_t>(text->size()));
      out.Wide(*text);
    }
    out.U32(0);  // terminal block
    bytes = std::move(out.Bytes());
    return true;
  }

  std::string path_, workingDirectory_, arguments_;
  TargetFacts target_;
  // Set only by a remembered save; empty until then.
  std::u16string currentFile_;
  bool dirty_ = false;
  bool targetRefused_ = false;  // the last target set was empty
};

HRESULT CreateShellLink(REFIID riid, void** object) {
  auto* link = new ShellLink;
  HRESULT hr = link->QueryInterface(riid, object);
  // Drops the creation reference. After a successful query the caller's reference keeps the object
  // alive; after a failed one this destroys it.
  link->Release();
  return hr;
}

}  // namespace

void RegisterShellLinkClass() {
  CoRegisterClassCreator(CLSID_ShellLink, &CreateShellLink);
}
