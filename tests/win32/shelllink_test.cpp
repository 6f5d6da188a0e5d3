// SPDX-License-Identifier: GPL-3.0-or-later
// The shell-link class: the bytes it saves (read back by the format's own rules and by lnkinfo
// and exiftool), its atomic replacement of the file, and its failures.
#include "platform/win32/shelllink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/object.h"
#include "platform/com/widestring.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/temp_files.h"
#include "tests/win32/lnk_reader_output.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary, so no byte is changed. A file that cannot be opened gives an empty string, and
// a first read through Bytes then throws.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Names directly inside the folder, hidden ones included, so a leftover temporary file shows up.
// The set makes the comparison independent of the order in which the directory is read.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Little-endian reads at absolute offsets; out of range throws, which fails the test.
class Bytes {
 public:
  explicit Bytes(std::string data) : data_(std::move(data)) {}
  std::size_t Size() const { return data_.size(); }
  // Goes from the highest byte down and shifts what it has by 8 each time: for the bytes 34 12 it
  // takes 0x12 first and ends with 0x1234. Up to 8 bytes fit in the result.
  std::uint64_t Le(std::size_t at, int count) const {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
      // The cast keeps bytes from 0x80 up from being sign-extended and spoiling the higher bits;
      // at() throws past the end.
      value = value << 8 | static_cast<unsigned char>(data_.at(at + i));
    }
    return value;
  }
  std::uint32_t U32(std::size_t at) const { return static_cast<std::uint32_t>(Le(at, 4)); }
  std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(Le(at, 2)); }
  // A start beyond the end throws, but a count that runs over it just gives a shorter text, which
  // then fails the comparison.
  std::string Raw(std::size_t at, std::size_t count) const { return data_.substr(at, count); }
  // Returns the bytes as stored, in whatever code page they were written. If no NUL follows, at()
  // throws at the end of the data.
  std::string CString(std::size_t at) const {
    std::string text;
    while (data_.at(at) != '\0') text += data_.at(at++);
    return text;
  }
  std::u16string WideString(std::size_t at) const {
    std::u16string text;
    // The end is a whole 16-bit zero, not a single zero byte, since an ASCII letter in UTF-16 has
    // a zero byte of its own.
    while (U16(at) != 0) {
      text += static_cast<char16_t>(U16(at));
      at += 2;
    }
    return text;
  }
  // A StringData entry: a count of characters, then UTF-16LE without terminator.
  std::u16string Counted(std::size_t& at) const {
    // The count is in 16-bit units, not bytes: "/starup" has 7 and takes 2 + 14 = 16 bytes.
    const std::size_t count = U16(at);
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char16_t>(U16(at + 2 + 2 * i));
    // Moves the caller's offset past this entry, so calls one after another read the strings in
    // the order of the file.
    at += 2 + 2 * count;
    return text;
  }

 private:
  std::string data_;
};

// Spelled out byte by byte, so the check of the header does not depend on the CLSID_ShellLink
// constant that the class itself is created with.
constexpr unsigned char kLinkClsidBytes[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// HasLinkInfo | HasWorkingDir | HasArguments | IsUnicode
constexpr std::uint32_t kFlagsOfAFullLink = 0x02 | 0x10 | 0x20 | 0x80;

// Texts in the code page in force when Save() is called. An empty working directory or empty
// arguments leave no entry in the file.
struct LinkFields {
  std::string target, workingDirectory, arguments;
};

// Sets up COM and the class for each test and compares the number of live objects before and
// after, so a test that leaks a reference fails by itself.
class ShellLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    RegisterShellLinkClass();
    // Counted after the registration, so that anything it keeps alive is part of the starting
    // number.
    liveAtStart_ = LiveComObjects();
    // With an empty path, temp_.Path() + "/a.lnk" would name a file in the root folder.
    ASSERT_FALSE(temp_.Path().empty());
  }
  void TearDown() override {
    // The test body has returned by now and its local ComPtrs are released, so the count must be
    // back where it began. It is read before COM is shut down.
    EXPECT_EQ(LiveComObjects(), liveAtStart_) << "a shell-link reference was not released";
    CoUninitialize();
  }

  // Goes through the whole sequence a program would use: create the object, set its three texts,
  // then save through its other interface. The result is that of the creation if it fails, and
  // otherwise that of the save.
  static HRESULT Save(const LinkFields& fields, const std::u16string& name) {
    ComPtr<IShellLinkA> link;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  link.ReceiveVoid());
    if (FAILED(hr)) return hr;
    link->SetArguments(fields.arguments.c_str());
    link->SetPath(fields.target.c_str());
    link->SetWorkingDirectory(fields.workingDirectory.c_str());
    // FALSE means the object does not remember the name; it is released on return in any case.
    return link.Cast<IPersistFile>()->Save(name.c_str(), FALSE);
  }
  // Converts the name by the current code page, so a test with its own code page must set it
  // before calling.
  static HRESULT Save(const LinkFields& fields, const std::string& windowsName) {
    return Save(fields, AnsiToWide(windowsName));
  }

  // The description of the thread's error info, which it takes.
  static std::string ErrorInfoDescription() {
    // GetErrorInfo hands the object over and clears it for the thread, so a second call without a
    // new failure gives "(no error info)". Tests therefore read it straight after the failing
    // call.
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.Receive()) != S_OK || !info) return "(no error info)";
    WideString text;
    info->GetDescription(text.Receive());
    return text.ToAnsi();
  }

  TempDir temp_;
  long liveAtStart_ = 0;
};

TEST_F(ShellLinkTest, HeaderLinkInfoStringDataAndTerminalOfAnAsciiTarget) {
  const std::string target = temp_.Path() + "/Kestrelbox.exe";
  { std::ofstream(target, std::ios::binary) << std::string(70000, 'k'); }
  // 2001-02-03 04:05:06 UTC, also as a FILETIME (100 ns since 1601).
  const timespec times[2] = {{981173106, 0}, {981173106, 0}};
  // Done after the file is written and closed, since a later write would move the time again.
  ASSERT_EQ(utimensat(AT_FDCWD, target.c_str(), times, 0), 0);
  // 11644473600 is the number of seconds from 1601 to 1970. The sum, 12625646706 seconds, times
  // ten million gives 126256467060000000 units of 100 ns.
  const std::uint64_t fileTime = (981173106ull + 11644473600ull) * 10000000ull;

  const LinkFields fields{WindowsOf(target), WindowsOf(temp_.Path()), "/starup"};
  ASSERT_EQ(Save(fields, WindowsOf(temp_.Path() + "/Kestrelbox.lnk")), S_OK);
  const Bytes b(ReadBytes(temp_.Path() + "/Kestrelbox.lnk"));

  // ShellLinkHeader
  EXPECT_EQ(b.U32(0), 0x4Cu);
  EXPECT_EQ(b.Raw(4, 16), std::string(reinterpret_cast<const char*>(kLinkClsidBytes), 16));
  // The comparison is exact, so an extra flag fails too. The flag for an item list, 0x01, is not
  // set, and so LinkInfo follows the header directly.
  EXPECT_EQ(b.U32(20), kFlagsOfAFullLink);
  EXPECT_EQ(b.U32(24), 0x20u) << "a file is FILE_ATTRIBUTE_ARCHIVE";
  // The creation time, at offset 28, is not compared, because utimensat sets just the access and
  // write times.
  EXPECT_EQ(b.Le(36, 8), fileTime) << "access time";
  EXPECT_EQ(b.Le(44, 8), fileTime) << "write time";
  // 70000 does not fit in 16 bits, so a size cut to its lower half would read as 4464.
  EXPECT_EQ(b.U32(52), 70000u) << "file size";
  EXPECT_EQ(b.U32(56), 0u) << "icon index";
  EXPECT_EQ(b.U32(60), 1u) << "SW_SHOWNORMAL";
  EXPECT_EQ(b.Le(64, 4), 0u) << "hot key and Reserved1";
  EXPECT_EQ(b.Le(68, 8), 0u) << "Reserved2 and Reserved3";

  // LinkInfo
  const std::size_t info = 0x4C;
  const std::uint32_t infoSize = b.U32(info);
  // Seven 4-byte fields make 28 bytes, 0x1C; the volume data follows at once, so its offset is the
  // same number.
  EXPECT_EQ(b.U32(info + 4), 0x1Cu) << "no Unicode offsets for an ASCII path";
  EXPECT_EQ(b.U32(info + 8), 1u) << "VolumeIDAndLocalBasePath";
  const std::uint32_t volumeId = b.U32(info + 12);
  EXPECT_EQ(volumeId, 0x1Cu);
  EXPECT_EQ(b.U32(info + 20), 0u) << "no CommonNetworkRelativeLink";
  // Four 4-byte fields and at least the NUL of an empty label make 17 bytes, 0x11.
  EXPECT_GE(b.U32(info + volumeId), 0x11u) << "VolumeIDSize";
  EXPECT_EQ(b.U32(info + volumeId + 4), 3u) << "DRIVE_FIXED";
  EXPECT_EQ(b.U32(info + volumeId + 12), 0x10u) << "VolumeLabelOffset";
  EXPECT_EQ(b.CString(info + b.U32(info + 16)), fields.target) << "LocalBasePath";
  EXPECT_EQ(b.CString(info + b.U32(info + 24)), "") << "CommonPathSuffix";

  // StringData right after LinkInfo, then the terminal block ends the file.
  std::size_t at = info + infoSize;
  // The format fixes the order of the strings, the working directory before the arguments, and
  // each call moves `at` on to the next.
  EXPECT_EQ(b.Counted(at), AnsiToWide(fields.workingDirectory)) << "WORKING_DIR";
  EXPECT_EQ(b.Counted(at), u"/starup") << "COMMAND_LINE_ARGUMENTS";
  EXPECT_EQ(b.U32(at), 0u) << "TerminalBlock";
  // The 4 bytes of the terminal block are the last ones; anything written after them would make
  // the file longer.
  EXPECT_EQ(b.Size(), at + 4);
}

TEST_F(ShellLinkTest, APathBeyondAsciiIsAlsoStoredInUnicode) {
  struct Case {
    UINT codePage;
    std::string folderName;  // in the code page
  };
  // 日本 in UTF-8 and in Shift-JIS.
  for (const Case& c :
       {Case{CP_UTF8, "\xE6\x97\xA5\xE6\x9C\xAC"}, Case{CP_SHIFT_JIS, "\x93\xFA\x96\x7B"}}) {
    // Must be in force before the paths are built and saved, because the target and the file name
    // are converted by it.
    ScopedCodePage codePage(c.codePage);
    SCOPED_TRACE(c.codePage);
    const std::string windowsFolder = WindowsOf(temp_.Path()) + "\\" + c.folderName;
    // The second case finds the folder left by the first, and create_directories then returns
    // false, so an existing folder is accepted as well.
    ASSERT_TRUE(fs::create_directories(temp_.Path() + "/日本") ||
                fs::exists(temp_.Path() + "/日本"));
    const LinkFields fields{windowsFolder + "\\a.b.exe", windowsFolder, "/starup"};
    ASSERT_EQ(Save(fields, windowsFolder + "\\a.b.lnk"), S_OK);

    const Bytes b(ReadBytes(temp_.Path() + "/日本/a.b.lnk"));
    const std::size_t info = 0x4C;
    // 0x24 is the 0x1C of the plain header plus two 4-byte offsets, at 28 and 32, for the Unicode
    // path and suffix.
    ASSERT_EQ(b.U32(info + 4), 0x24u) << "LinkInfoHeaderSize with the Unicode offsets";
    EXPECT_EQ(b.CString(info + b.U32(info + 16)), fields.target)
        << "LocalBasePath, in the code page";
    // The same path is stored a second time as UTF-16. The expected text is the same in both
    // cases, although the bytes given to the class differ.
    EXPECT_EQ(b.WideString(info + b.U32(info + 28)),
              Utf8ToWide(WindowsOf(temp_.Path())) + u"\\日本\\a.b.exe")
        << "LocalBasePathUnicode";
    EXPECT_EQ(b.WideString(info + b.U32(info + 32)), u"") << "CommonPathSuffixUnicode";
    // LinkInfo starts with its own size, so its start plus that size is where the strings begin.
    std::size_t at = info + b.U32(info);
    EXPECT_EQ(b.Counted(at), Utf8ToWide(WindowsOf(temp_.Path())) + u"\\日本");
    EXPECT_EQ(b.Counted(at), u"/starup");
    EXPECT_EQ(b.Size(), at + 4);
  }
}

TEST_F(ShellLinkTest, TheHeaderDescribesWhatThePathNames) {
  fs::create_directory(temp_.Path() + "/folder");
  std::ofstream(temp_.Path() + "/file") << "x";
  struct Case {
    const char* name;
    std::uint32_t attributes;
    bool hasTimes;
  };
  // A file has the archive attribute 0x20 and a folder has 0x10. A target that does not exist can
  // still be saved, with no attributes and a write time of zero.
  for (const Case& c :
       {Case{"file", 0x20, true}, Case{"folder", 0x10, true}, Case{"missing", 0, false}}) {
    SCOPED_TRACE(c.name);
    const std::string target = WindowsOf(temp_.Path() + "/" + c.name);
    ASSERT_EQ(Save({target, "", ""}, WindowsOf(temp_.Path() + "/t.lnk")), S_OK);
    const Bytes b(ReadBytes(temp_.Path() + "/t.lnk"));
    // The flags for the working directory and the arguments must be clear: an empty text is left
    // out altogether instead of being stored with a count of 0.
    EXPECT_EQ(b.U32(20), 0x02u | 0x80u) << "LinkInfo and Unicode only: no empty strings";
    EXPECT_EQ(b.U32(24), c.attributes);
    EXPECT_EQ(b.Le(44, 8) != 0, c.hasTimes);
    // The field at 16 inside LinkInfo is the offset of the local path.
    EXPECT_EQ(b.CString(0x4C + b.U32(0x4C + 16)), target) << "the path is kept as given";
  }
}

TEST_F(ShellLinkTest, ASecondSaveReplacesTheFileAndLeavesNothingElse) {
  const std::string name = WindowsOf(temp_.Path() + "/a.lnk");
  ASSERT_EQ(Save({"Z:\\first\\a.exe", "Z:\\first", "/starup"}, name), S_OK);
  ASSERT_EQ(Save({"Z:\\second\\a.exe", "Z:\\second", "/starup"}, name), S_OK);
  const Bytes b(ReadBytes(temp_.Path() + "/a.lnk"));
  // The two targets differ in length, so remains of the first file would also show up here as a
  // wrong path or offset.
  EXPECT_EQ(b.CString(0x4C + b.U32(0x4C + 16)), "Z:\\second\\a.exe");
  // One entry means that no temporary file stayed beside the link.
  EXPECT_EQ(Entries(temp_.Path()), std::set<std::string>{"a.lnk"});
}

TEST_F(ShellLinkTest, AFailedRenameLeavesWhatWasThere) {
  // The name is taken by a folder with a file in it: the rename into place must fail.
  fs::create_directory(temp_.Path() + "/busy.lnk");
  std::ofstream(temp_.Path() + "/busy.lnk/keep.txt") << "kept";
  const HRESULT hr = Save({"Z:\\a.exe", "Z:\\", "/starup"}, WindowsOf(temp_.Path() + "/busy.lnk"));
  // The failure must come back as an error code, with the folder and its content untouched.
  EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_DIRECTORY));
  EXPECT_EQ(ErrorInfoDescription(), "The directory name is invalid.");
  EXPECT_TRUE(fs::is_directory(temp_.Path() + "/busy.lnk"));
  EXPECT_EQ(ReadBytes(temp_.Path() + "/busy.lnk/keep.txt"), "kept");
  EXPECT_EQ(Entries(temp_.Path()), std::set<std::string>{"busy.lnk"}) << "a temporary file is left";
}

TEST_F(ShellLinkTest, PlacesThatCannotBeWrittenFailWithTheirCodeAndMessage) {
  struct Case {
    std::string name;
    HRESULT code;
    const char* message;
  };
  // In order: a folder that does not exist, a file used as a folder, a path without a drive and a
  // drive other than Z:. All four count as a path that cannot be found.
  const Case cases[] = {
      {WindowsOf(temp_.Path() + "/missing/a.lnk"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
       "The system cannot find the path specified."},
      {WindowsOf(temp_.Path() + "/plain.txt/a.lnk"), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
       "The system cannot find the path specified."},
      {"\\Kestrelbox.lnk", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
       "The system cannot find the path specified."},
      {"C:\\Kestrelbox.lnk", HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
       "The system cannot find the path specified."},
  };
  // Must exist before the loop, or the second case would just be another missing folder.
  std::ofstream(temp_.Path() + "/plain.txt") << "a file, not a folder";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Save({"Z:\\a.exe", "Z:\\", "/starup"}, c.name), c.code);
    // Taking the text empties it, so each case has to supply a message of its own.
    EXPECT_EQ(ErrorInfoDescription(), c.message);
  }
  // The path without a drive must not end up in the Linux root folder.
  EXPECT_FALSE(fs::exists("/Kestrelbox.lnk"));
  EXPECT_EQ(Entries(temp_.Path()), std::set<std::string>{"plain.txt"});
}

// EACCES when creating a file in `folder` (nothing is left behind either way).
bool RefusesNewFiles(const std::string& folder) {
  // The process id keeps test runs going on at the same time from using the same name.
  const std::string probe = folder + "/.kbx-probe-" + std::to_string(getpid());
  // With O_EXCL the call fails if the name exists, so the unlink below can remove nothing but the
  // file made here.
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
    return false;
  }
  // Any other error, such as a missing folder or a read-only file system, counts as no refusal,
  // because the test expects the code for denied access.
  return errno == EACCES;
}

TEST_F(ShellLinkTest, AFolderWeMayNotWriteFailsWithAccessDenied) {
  // Permissions do not stop root; sysfs refuses new files to everyone.
  const std::string locked = temp_.Path() + "/locked";
  ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
  std::string folder;
  // An ordinary user is stopped by the folder's mode 0555. Root is not, so the system folder is
  // tried next, and the test is skipped if neither refuses.
  if (RefusesNewFiles(locked))
    folder = locked;
  else if (RefusesNewFiles("/sys/kernel"))
    folder = "/sys/kernel";
  else
    GTEST_SKIP() << "no folder here refuses new files to this user";
  EXPECT_EQ(Save({"Z:\\a.exe", "Z:\\", "/starup"}, WindowsOf(folder + "/a.lnk")),
            HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
  EXPECT_EQ(ErrorInfoDescription(), "Access is denied.");
}

TEST_F(ShellLinkTest, OneObjectWithBothInterfacesThatRemembersOnlyWhenAsked) {
  ComPtr<IUnknown> object;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                             IID_IUnknown, object.ReceiveVoid()),
            S_OK);
  ComPtr<IShellLinkA> link = object.As<IShellLinkA>();
  ComPtr<IPersistFile> file = link.As<IPersistFile>();
  ASSERT_TRUE(link && file);
  // Asking for an interface and back again must lead to the same pointer. For IUnknown this is
  // COM's own rule for telling whether two pointers belong to one object.
  EXPECT_EQ(file.As<IShellLinkA>().Get(), link.Get());
  EXPECT_EQ(link.As<IUnknown>().Get(), object.Get());
  EXPECT_TRUE(file.As<IPersist>());
  CLSID classId{};
  EXPECT_EQ(file->GetClassID(&classId), S_OK);
  EXPECT_TRUE(classId == CLSID_ShellLink);
  EXPECT_FALSE(object.As<IDispatch>());

  // A new object has nothing to save, so it is not dirty; setting the arguments is what changes
  // that.
  EXPECT_EQ(file->IsDirty(), S_FALSE);
  EXPECT_EQ(link->SetArguments("/starup"), S_OK);
  // A null path is refused, and the object stays dirty from the call before.
  EXPECT_EQ(link->SetPath(nullptr), E_INVALIDARG);
  EXPECT_EQ(file->IsDirty(), S_OK);
  // Room for 4 characters and the NUL, so "/starup" comes back as "/sta", still with S_OK.
  char arguments[5];
  EXPECT_EQ(link->GetArguments(arguments, sizeof arguments), S_OK);
  EXPECT_STREQ(arguments, "/sta") << "cut to the buffer";
  char path[8] = "x";
  // Without a path the result is S_FALSE, which FAILED() does not catch. The buffer is cleared all
  // the same, so its old "x" is gone.
  EXPECT_EQ(link->GetPath(path, sizeof path, nullptr, 0), S_FALSE) << "no path yet";
  EXPECT_STREQ(path, "");

  const std::u16string name = AnsiToWide(WindowsOf(temp_.Path() + "/r.lnk"));
  LPOLESTR current = nullptr;
  EXPECT_EQ(file->Save(nullptr, FALSE), E_INVALIDARG) << "no remembered file";
  // Saving without remembering writes a copy: the object stays dirty and has no current file.
  EXPECT_EQ(file->Save(name.c_str(), FALSE), S_OK);
  EXPECT_EQ(file->IsDirty(), S_OK);
  EXPECT_EQ(file->GetCurFile(&current), S_FALSE);
  EXPECT_EQ(current, nullptr);
  // Saving with remembering makes this the object's file and clears the dirty state.
  EXPECT_EQ(file->Save(name.c_str(), TRUE), S_OK);
  EXPECT_EQ(file->IsDirty(), S_FALSE);
  ASSERT_EQ(file->GetCurFile(&current), S_OK);
  EXPECT_EQ(std::u16string(current), name);
  // GetCurFile returns a copy that the caller owns and must free.
  CoTaskMemFree(current);
  // Deleted so that its return proves the save without a name wrote to the remembered file.
  fs::remove(temp_.Path() + "/r.lnk");
  EXPECT_EQ(file->Save(nullptr, FALSE), S_OK) << "saves to the remembered file";
  EXPECT_TRUE(fs::exists(temp_.Path() + "/r.lnk"));
}

// A link to nothing is never written, whatever its name: an empty target is refused, and so is
// every save until a target is set again.
TEST_F(ShellLinkTest, ALinkToNothingIsNeverSaved) {
  ComPtr<IShellLinkA> link;
  ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                             link.ReceiveVoid()),
            S_OK);
  const ComPtr<IPersistFile> file = link.Cast<IPersistFile>();
  const std::u16string name = AnsiToWide(WindowsOf(temp_.Path() + "/.lnk"));
  // A target is set first, so that the check below can show the empty path clears it and does not
  // leave the old one in place.
  EXPECT_EQ(link->SetPath("Z:\\opt\\k\\Kestrelbox"), S_OK);
  EXPECT_EQ(link->SetPath(""), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
  char path[8] = "x";
  EXPECT_EQ(link->GetPath(path, sizeof path, nullptr, 0), S_FALSE) << "the old target is gone";
  // Both ways of saving must be refused, each with a message of its own, since reading the message
  // takes it.
  for (BOOL remember : {FALSE, TRUE}) {
    EXPECT_EQ(file->Save(name.c_str(), remember), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(ErrorInfoDescription(), "The system cannot find the path specified.");
  }
  // Neither the link nor a temporary file may be left by the refused saves.
  EXPECT_TRUE(Entries(temp_.Path()).empty());

  // The same object can be saved again as soon as it has a target; the refusal does not stick.
  EXPECT_EQ(link->SetPath("Z:\\opt\\k\\Kestrelbox"), S_OK);
  EXPECT_EQ(file->Save(name.c_str(), FALSE), S_OK);
  EXPECT_EQ(Entries(temp_.Path()), std::set<std::string>{".lnk"});
}

// Looks through the folders of PATH for a file this user may execute. With PATH unset there are no
// folders and the answer is false.
bool OnPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty element, which a shell would take for the current folder, is skipped.
    if (!folder.empty() && access((folder + "/" + tool).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// Runs the command through a shell, so the caller has to quote it. The exit status is not looked
// at, and a command that cannot be started gives an empty text.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
  }
  return text;
}

TEST_F(ShellLinkTest, IndependentReadersFindPathWorkingDirectoryAndArguments) {
  struct Reader {
    const char* tool;
    const char* path;
    const char* workingDirectory;
    const char* arguments;
  };
  // The target's folder has Japanese characters and a space, while the link itself is saved under
  // a plain name in the folder above.
  const std::string folder = temp_.Path() + "/日本 k";
  fs::create_directory(folder);
  std::ofstream(folder + "/a.b.exe") << "program";
  const LinkFields fields{WindowsOf(folder + "/a.b.exe"), WindowsOf(folder), "/starup"};
  ASSERT_EQ(Save(fields, WindowsOf(temp_.Path() + "/a.b.lnk")), S_OK);

  // Counts the readers that were found. One is enough for the test to count; with none it is
  // reported as skipped, not passed.
  int ran = 0;
  for (const Reader& r :
       {Reader{"lnkinfo", "Local path", "Working directory", "Command line arguments"},
        Reader{"exiftool", "Local Base Path", "Working Directory", "Command Line Arguments"}}) {
    SCOPED_TRACE(r.tool);
    if (!OnPath(r.tool)) continue;
    ++ran;
    // The quotes keep the path one argument, and 2>&1 brings the tool's error messages into the
    // text that a failed check prints.
    const std::string out = Output(std::string(r.tool) + " '" + temp_.Path() + "/a.b.lnk' 2>&1");
    // A missing field becomes "(none)", which matches no expected value, so it fails as a readable
    // difference.
    EXPECT_EQ(Field(out, r.path).value_or("(none)"), fields.target) << out;
    EXPECT_EQ(Field(out, r.workingDirectory).value_or("(none)"), fields.workingDirectory) << out;
    EXPECT_EQ(Field(out, r.arguments).value_or("(none)"), "/starup") << out;
  }
  if (ran == 0) GTEST_SKIP() << "neither lnkinfo (liblnk-utils) nor exiftool is installed";
}

}  // namespace
