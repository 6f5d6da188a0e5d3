// SPDX-License-Identifier: GPL-3.0-or-later
// The shell over the real Linux host (a stand-in xdg-open first in PATH that records what it
// was given, HOME and the XDG variables pointed at temporary folders, a private session bus) and
// over the simulated host where only it can say what was launched or fail on purpose.
#include "platform/win32/shell.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/com.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"
#include "tests/support/dbus_daemon.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/scoped_env.h"
#include "tests/support/simulated_host.h"
#include "tests/support/temp_files.h"
#include "tests/win32/properties_request.h"

namespace {

namespace fs = std::filesystem;
using kbx::host::ScopedHost;
using kbx::host::ShellFolder;
using kbx::host::SimulatedHost;

// Checks the condition at once and then about every 5 ms until it holds or the timeout, 10 seconds
// unless given, has run out. The tests use it for a file written by another process and for
// children leaving the process table, events that send the test no signal.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  // The steady clock is not moved when the system time is set, so the wait cannot be cut short or
  // drawn out by that.
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    // Past the deadline the condition gets one last look, so a thread held up in its sleep does
    // not report a failure for something that has come true in the meantime.
    if (std::chrono::steady_clock::now() > end) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Children of this process that have ended and were not reaped.
int ZombieChildren() {
  int zombies = 0;
  DIR* proc = opendir("/proc");
  // Without /proc the count is 0, and a wait for no zombies then passes at once.
  if (!proc) return 0;
  while (dirent* entry = readdir(proc)) {
    // Process folders have numeric names; entries such as "self" or "meminfo" are passed over.
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    // A process can vanish between readdir and this open. The text is then empty, no parenthesis
    // is found below and the entry is skipped.
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The second field is the command name in parentheses and may itself hold spaces and
    // parentheses, so parsing starts after the last ')'. From "12 (a) b) Z 7" the rest is " Z 7",
    // which gives state Z and parent 7.
    const auto close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    // The parent is compared with our own pid, so zombies that belong to other processes on the
    // machine do not count.
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
        parent == getpid() && state == 'Z') {
      ++zombies;
    }
  }
  closedir(proc);
  return zombies;
}

// A stand-in xdg-open, first in PATH, that writes its working folder and its arguments
// (NUL-separated) to a record file and exits.
class StandInOpener {
 public:
  // The folder goes in front of the old PATH instead of replacing it, because the script still has
  // to find mv.
  StandInOpener()
      : bin_(temp_.Path() + "/bin"),
        record_(temp_.Path() + "/record"),
        path_("PATH", bin_ + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin")) {
    fs::create_directory(bin_);
    std::ofstream script(bin_ + "/xdg-open");
    // The record is written under a .tmp name and then renamed, so Record(), which waits just for
    // the final name to exist, cannot read half of it. The shell's printf repeats its format for
    // each argument: folder "/d" and argument "/d/a b" become "/d", NUL, "/d/a b", NUL. Each
    // argument therefore stays whole whatever spaces it holds.
    script << "#!/bin/sh\nprintf '%s\\0' \"$(pwd -P)\" \"$@\" > '" << record_ << ".tmp'\n"
           << "mv '" << record_ << ".tmp' '" << record_ << "'\n";
    // Closing writes the text out and gives up the write handle; Linux refuses to execute a file
    // that is still open for writing (ETXTBSY).
    script.close();
    // A new file from ofstream has no execute permission, and without it the script could not be
    // started.
    chmod((bin_ + "/xdg-open").c_str(), 0755);
  }
  // The working folder and the arguments of the one call, once it has been made.
  std::optional<std::vector<std::string>> Record() const {
    // No value means that no call was recorded within WaitFor's ten seconds.
    if (!WaitFor([&] { return fs::exists(record_); })) return std::nullopt;
    std::ifstream in(record_, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Every part is closed by its own NUL, so an empty argument still counts: "/d", NUL, NUL gives
    // two parts, the second empty. Bytes after the last NUL would be dropped.
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
      parts.push_back(bytes.substr(start, end - start));
    }
    return parts;
  }

 private:
  // The order of the members matters: the two paths are built from temp_, and path_ from bin_.
  // Destruction runs the other way, so path_ goes before the folder it names.
  TempDir temp_;
  std::string bin_, record_;
  ScopedEnv path_;
};

// A private session bus: dbus-daemon started for the test and ended by its pid.
struct PrivateBus : TestDbusDaemon {
  PrivateBus() : TestDbusDaemon("--session") {}
};

// ShellExecute returns a number dressed as a handle: above 32 means started, and lower values are
// error codes such as SE_ERR_FNF. The tests compare it as an integer.
std::intptr_t Value(HINSTANCE result) {
  return reinterpret_cast<std::intptr_t>(result);
}

TEST(ShellExecute, StartsXdgOpenWithTheLinuxPathInTheWorkingFolder) {
  StandInOpener opener;
  TempDir temp;
  // The space and the Japanese characters would show up a path that was split into several
  // arguments or converted wrongly.
  fs::create_directory(temp.Path() + "/日本 dir");
  std::ofstream(temp.Path() + "/日本 dir/a b.txt") << "x";

  // The folder is passed with a trailing backslash, but the script reports its folder through pwd
  // -P, so the expected text has no slash at the end.
  const std::string folder = WindowsOf(temp.Path() + "/日本 dir") + "\\";
  const auto result =
      ShellExecuteA(nullptr, nullptr, (folder + "a b.txt").c_str(), "", folder.c_str(), SW_SHOW);
  EXPECT_GT(Value(result), 32);

  // The call's return does not mean the script has finished, so the record has to be waited for.
  const auto record = opener.Record();
  ASSERT_TRUE(record) << "xdg-open was not started";
  const std::vector<std::string> expected = {temp.Path() + "/日本 dir",
                                             temp.Path() + "/日本 dir/a b.txt"};
  EXPECT_EQ(*record, expected) << "working folder, then the one argument";
  // The script renames its record before it exits, so the child may still be running when the
  // record is read. Its end and its reaping need a wait of their own.
  EXPECT_TRUE(WaitFor([] { return ZombieChildren() == 0; })) << "the ended opener was not reaped";
}

TEST(ShellExecute, WithoutAnOpenerReportsNoAssociation) {
  TempDir emptyBin;
  // The whole search path is one empty folder, so even an xdg-open installed on the machine is not
  // found.
  ScopedEnv path("PATH", emptyBin.Path());
  const auto result = ShellExecuteA(nullptr, nullptr, "https://example.com/", "", "", SW_SHOW);
  // A caller may look at the returned value or at GetLastError(), so both are checked.
  EXPECT_EQ(Value(result), SE_ERR_NOASSOC);
  EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
}

// One call and the single launch it must lead to. The file and directory are bytes in codePage,
// while the expected argument and folder are UTF-8 Linux texts.
struct OpenCase {
  const char* label;
  UINT codePage;
  std::string file, directory;
  std::string argument, folder;  // what xdg-open is given, and where it starts ("": ours)
};

TEST(ShellExecute, AddressesKeepTheirTextAndPathsBecomeLinuxPaths) {
  TempDir temp;
  const std::string t = temp.Path(), w = WindowsOf(temp.Path());
  fs::create_directory(t + "/sub");
  std::ofstream(t + "/sub/f.txt") << "x";
  std::ofstream(t + "/表.txt") << "x";
  const OpenCase cases[] = {
      {"web address", CP_UTF8, "HTTP://Example.COM/Q?x=Y", "", "http://Example.COM/Q?x=Y", ""},
      {"mail text", CP_UTF8, "MailTo:someone@example.com?subject=from [a.b.exe] user",
       "MailTo:", "mailto:someone@example.com?subject=from [a.b.exe] user", ""},
      {"scheme directory", CP_UTF8, "http://x", "http:", "http://x", ""},
      {"folder", CP_UTF8, w + "\\sub\\", w + "\\sub\\", t + "/sub/", t + "/sub/"},
      {"file", CP_UTF8, w + "\\sub\\f.txt", w + "\\sub\\", t + "/sub/f.txt", t + "/sub/"},
      {"folder in its parent", CP_UTF8, w + "\\sub", w + "\\", t + "/sub", t + "/"},
      {"slashes", CP_UTF8, "z:" + t + "/sub/f.txt", "", t + "/sub/f.txt", ""},
      {"missing directory", CP_UTF8, w + "\\sub\\f.txt", w + "\\gone\\", t + "/sub/f.txt", ""},
      {"relative file", CP_UTF8, "f.txt", w + "\\sub", t + "/sub/f.txt", t + "/sub"},
      {"Shift-JIS trail byte 0x5C", CP_SHIFT_JIS, w + "\\\x95\x5C.txt", w + "\\", t + "/表.txt",
       t + "/"},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.label);
    // Set before the call, because the bytes of c.file and c.directory have their meaning in this
    // code page.
    ScopedCodePage codePage(c.codePage);
    // A new host for each case starts with no launches, so the count below belongs to this case
    // alone.
    SimulatedHost host;
    ScopedHost scoped(host);
    const auto result =
        ShellExecuteA(nullptr, nullptr, c.file.c_str(), "", c.directory.c_str(), SW_SHOW);
    EXPECT_GT(Value(result), 32);
    ASSERT_EQ(host.launches.size(), 1u);
    const std::vector<std::string> argv = {"xdg-open", c.argument};
    EXPECT_EQ(host.launches[0].first, argv);
    EXPECT_EQ(host.launches[0].second, c.folder);
  }
}

TEST(ShellExecute, FailuresReturnTheirErrorValueAndStartNothing) {
  TempDir temp;
  const std::string w = WindowsOf(temp.Path());
  std::ofstream(temp.Path() + "/f.txt") << "x";
  struct Case {
    const char* label;
    const char* verb;
    std::string file, directory;
    std::intptr_t value;
    DWORD lastError;
  };
  // What is missing decides the code: "none.txt" in an existing folder gives SE_ERR_FNF, while
  // "gone\none.txt" gives SE_ERR_PNF because its folder is not there. Drives other than Z:, paths
  // without a drive, network paths and a relative name without a directory count as a missing path
  // too. The "print" row names a file that exists, so the verb alone is refused.
  const Case cases[] = {
      {"no file", nullptr, "", "", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {"missing file", nullptr, w + "\\none.txt", "", SE_ERR_FNF, ERROR_FILE_NOT_FOUND},
      {"missing folder", nullptr, w + "\\gone\\none.txt", "", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {"file as folder", nullptr, w + "\\f.txt\\x", "", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {"another drive", nullptr, "C:\\Windows\\notepad.exe", "", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {"no drive", nullptr, "\\Kestrelbox.lnk", "", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {"relative, no directory", nullptr, "f.txt", "", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {"network path", nullptr, "\\\\server\\share\\f.txt", "", SE_ERR_PNF, ERROR_PATH_NOT_FOUND},
      {"another verb", "print", w + "\\f.txt", "", SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SimulatedHost host;
    ScopedHost scoped(host);
    // Several rows expect the same code, so one left over from the row before could pass for this
    // one's.
    SetLastError(0);
    const auto result =
        ShellExecuteA(nullptr, c.verb, c.file.c_str(), "", c.directory.c_str(), SW_SHOW);
    EXPECT_EQ(Value(result), c.value);
    EXPECT_EQ(GetLastError(), c.lastError);
    // These failures are settled before the host is asked to start anything.
    EXPECT_TRUE(host.launches.empty());
  }
}

TEST(ShellExecute, ALaunchThatFailsGivesTheShellsErrorValue) {
  struct Case {
    int launchError;
    std::intptr_t value;
    DWORD lastError;
  };
  // ENOENT here means that the opener is missing, not the document, so it becomes "no association"
  // and not "file not found". The target is an address, so no check of a file can fail first.
  for (const Case& c : {Case{ENOENT, SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION},
                        Case{EACCES, SE_ERR_ACCESSDENIED, ERROR_ACCESS_DENIED},
                        Case{ENOMEM, SE_ERR_OOM, ERROR_NOT_ENOUGH_MEMORY}}) {
    SCOPED_TRACE(c.launchError);
    SimulatedHost host;
    host.launchError = c.launchError;
    ScopedHost scoped(host);
    // The verb "open" given by name is accepted just as a null verb is in the tests above.
    EXPECT_EQ(Value(ShellExecuteA(nullptr, "open", "https://x/", "", "", SW_SHOW)), c.value);
    EXPECT_EQ(GetLastError(), c.lastError);
  }
}

// Pointers take 8 bytes and are aligned to 8. Two 4-byte fields come before hwnd, which puts it at
// 8. nShow at 48 is followed by 4 bytes of padding, so hInstApp lands at 56, and dwHotKey at 88 is
// padded in the same way.
TEST(ShellExecuteEx, TheRecordHasWindowsFieldsAtOur64BitOffsets) {
  EXPECT_EQ(sizeof(SHELLEXECUTEINFOA), 112u);
  EXPECT_EQ(offsetof(SHELLEXECUTEINFOA, hwnd), 8u);
  EXPECT_EQ(offsetof(SHELLEXECUTEINFOA, nShow), 48u);
  EXPECT_EQ(offsetof(SHELLEXECUTEINFOA, hInstApp), 56u);
  EXPECT_EQ(offsetof(SHELLEXECUTEINFOA, dwHotKey), 88u);
  EXPECT_EQ(offsetof(SHELLEXECUTEINFOA, hProcess), 104u);
}

TEST(ShellExecuteEx, ARecordOfAnotherSizeIsRefused) {
  SimulatedHost host;
  ScopedHost scoped(host);
  // The last two sizes miss the right one, 112, by a single pointer: 104 and 120. The size must
  // match exactly, so a larger record is refused as well.
  for (DWORD size :
       {0u, 60u, DWORD(sizeof(SHELLEXECUTEINFOA) - 8), DWORD(sizeof(SHELLEXECUTEINFOA) + 8)}) {
    SCOPED_TRACE(size);
    SHELLEXECUTEINFOA info;
    std::memset(&info, 0, sizeof info);
    info.cbSize = size;
    // With a target that would otherwise open, the size is the one reason left to refuse the
    // record.
    info.lpFile = "https://x/";
    SetLastError(0);
    EXPECT_EQ(ShellExecuteExA(&info), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(ShellExecuteExA(nullptr), FALSE);
  EXPECT_TRUE(host.launches.empty());
}

TEST(ShellExecuteEx, TheDefaultVerbOpensAsShellExecuteDoes) {
  SimulatedHost host;
  ScopedHost scoped(host);
  SHELLEXECUTEINFOA info;
  // Zeroing leaves lpVerb null, which asks for the default verb.
  std::memset(&info, 0, sizeof info);
  info.cbSize = sizeof info;
  info.lpFile = "Https://x/";
  // A value other than null, so that the check below proves the call cleared the field.
  info.hProcess = reinterpret_cast<HANDLE>(1);
  EXPECT_EQ(ShellExecuteExA(&info), TRUE);
  EXPECT_GT(Value(info.hInstApp), 32);
  EXPECT_EQ(info.hProcess, nullptr);
  ASSERT_EQ(host.launches.size(), 1u);
  EXPECT_EQ(host.launches[0].first, (std::vector<std::string>{"xdg-open", "https://x/"}));
}

TEST(ShellExecuteEx, PropertiesWithoutAFileManagerFailQuietly) {
  TempDir temp;
  std::ofstream(temp.Path() + "/f.txt") << "x";
  const std::string file = WindowsOf(temp.Path() + "/f.txt");
  struct Case {
    const char* label;
    std::optional<std::string> address;
  };
  // "no bus": neither an address nor a per-user bus socket.
  std::vector<Case> cases = {{"no bus", std::nullopt},
                             {"a bus that is gone", "unix:path=" + temp.Path() + "/no-socket"}};
  PrivateBus bus;
  // If the daemon does not start, the test is marked as failed but goes on, so the two cases
  // without a bus still run.
  if (bus.Running())
    cases.push_back({"a bus without a file manager", bus.Address()});
  else
    ADD_FAILURE() << "dbus-daemon could not be started (Debian package dbus-daemon)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address ? c.address->c_str() : nullptr);
    // The folder holds no bus socket, so with no address set there is no per-user bus of the
    // machine to fall back on.
    ScopedEnv runtime("XDG_RUNTIME_DIR", temp.Path());
    SimulatedHost host;
    ScopedHost scoped(host);
    SHELLEXECUTEINFOA info = PropertiesRequest(file);
    SetLastError(0);
    EXPECT_EQ(ShellExecuteExA(&info), FALSE);
    EXPECT_EQ(Value(info.hInstApp), SE_ERR_NOASSOC);
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
    EXPECT_TRUE(host.launches.empty()) << "nothing else is started in the file manager's place";
  }
}

TEST(ShellExecuteEx, PropertiesOfAMissingFileAreNotAsked) {
  TempDir temp;
  ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", nullptr);
  const std::string file = WindowsOf(temp.Path() + "/none.txt");
  SHELLEXECUTEINFOA info = PropertiesRequest(file);
  EXPECT_EQ(ShellExecuteExA(&info), FALSE);
  // "File not found", and not the "no association" of a request that failed, shows that the
  // missing file itself was noticed.
  EXPECT_EQ(Value(info.hInstApp), SE_ERR_FNF);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The folder's path through an item list, as the program reads it.
std::optional<std::string> FolderPath(int csidl, HRESULT* status = nullptr) {
  PIDLIST_ABSOLUTE pidl = nullptr;
  const HRESULT hr = SHGetSpecialFolderLocation(nullptr, csidl, &pidl);
  // The caller also gets no value when the second call fails; the status tells the two apart.
  if (status) *status = hr;
  if (FAILED(hr)) {
    EXPECT_EQ(pidl, nullptr);
    return std::nullopt;
  }
  char path[MAX_PATH + 1];
  // The fill makes any write visible: after a failure the first byte must be NUL and every later
  // one still 'x'. After a success the text ends at the NUL the call wrote, since the fill holds
  // none.
  std::memset(path, 'x', sizeof path);
  const BOOL ok = SHGetPathFromIDListA(pidl, path);
  // Freed before the result is looked at, so both ways out release the list.
  CoTaskMemFree(pidl);
  if (!ok) {
    EXPECT_EQ(path[0], '\0') << "a failed call leaves the buffer empty";
    for (std::size_t i = 1; i < sizeof path; ++i) {
      EXPECT_EQ(path[i], 'x') << "byte " << i << " was written";
    }
    return std::nullopt;
  }
  return std::string(path);
}

TEST(SpecialFolders, EachIdentifierGivesItsHostFolderAsAWindowsPath) {
  SimulatedHost host;
  host.shellFolders = {{ShellFolder::Desktop, "/home/u/Desktop"},
                       {ShellFolder::Startup, "/home/u/.config/autostart"},
                       {ShellFolder::SendTo, "/home/u/.local/share/kestrelbox/SendTo"}};
  ScopedHost scoped(host);
  EXPECT_EQ(FolderPath(CSIDL_DESKTOP).value_or("(none)"), "Z:\\home\\u\\Desktop");
  EXPECT_EQ(FolderPath(CSIDL_STARTUP).value_or("(none)"), "Z:\\home\\u\\.config\\autostart");
  EXPECT_EQ(FolderPath(CSIDL_SENDTO).value_or("(none)"),
            "Z:\\home\\u\\.local\\share\\kestrelbox\\SendTo");
}

TEST(SpecialFolders, TheItemListIsOneItemAndItsEnd) {
  SimulatedHost host;
  host.shellFolders = {{ShellFolder::Desktop, "/d"}};
  ScopedHost scoped(host);
  PIDLIST_ABSOLUTE pidl = nullptr;
  ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &pidl), S_OK);
  ASSERT_NE(pidl, nullptr);
  // An item list is a run of items, each starting with a 16-bit size that counts itself, and a
  // size of 0 ends it. Since end starts as 1, the zero must come from the list.
  WORD first = 0, end = 1;
  std::memcpy(&first, pidl, sizeof first);
  // More than 2 bytes means the item holds something besides its own size field.
  ASSERT_GT(first, sizeof(WORD));
  // Copied with memcpy because the next size may lie at an odd address.
  std::memcpy(&end, reinterpret_cast<const BYTE*>(pidl) + first, sizeof end);
  EXPECT_EQ(end, 0) << "the list ends after its one item";
  CoTaskMemFree(pidl);
}

TEST(SpecialFolders, WhatCannotBeGivenFailsWithoutAGuess) {
  // With MAX_PATH at 260 this is 256 characters: 3 for the drive, 256 for the name and 1 for the
  // NUL fill the buffer exactly.
  const std::string longest(MAX_PATH - 1 - 3, 'a');  // "Z:\" + this fills MAX_PATH with the NUL
  struct Case {
    const char* label;
    int csidl;
    std::optional<std::string> hostFolder;
    HRESULT location;
    std::optional<std::string> path;
  };
  // The two calls fail for different reasons. An identifier that is not served or a folder the
  // host cannot name stops the first one. A folder whose path is too long, or holds a backslash
  // that Windows would read as a separator, still gets its item list and fails when the path is
  // asked for.
  const Case cases[] = {
      {"another identifier", 5, "/home/u/Documents", E_INVALIDARG, std::nullopt},
      {"a folder the host does not name", CSIDL_SENDTO, std::nullopt, E_FAIL, std::nullopt},
      {"the longest path that fits", CSIDL_DESKTOP, "/" + longest, S_OK, "Z:\\" + longest},
      {"one character more", CSIDL_DESKTOP, "/" + longest + "b", S_OK, std::nullopt},
      {"a name with a backslash", CSIDL_DESKTOP, "/home/u/back\\slash", S_OK, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SimulatedHost host;
    // Both folders are set, so the row with another identifier fails because of its number and not
    // because the host is empty.
    if (c.hostFolder) host.shellFolders[ShellFolder::Desktop] = *c.hostFolder;
    if (c.hostFolder) host.shellFolders[ShellFolder::SendTo] = *c.hostFolder;
    ScopedHost scoped(host);
    // No row expects S_FALSE, so a status that was not filled in would be noticed.
    HRESULT status = S_FALSE;
    EXPECT_EQ(FolderPath(c.csidl, &status), c.path);
    EXPECT_EQ(status, c.location);
  }
  // A null list fails too, and the old text in the buffer must still be cleared.
  char path[MAX_PATH] = "x";
  EXPECT_EQ(SHGetPathFromIDListA(nullptr, path), FALSE);
  EXPECT_STREQ(path, "");
  EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, nullptr), E_INVALIDARG);
}

// The real host's folders follow the XDG rules and the environment of the moment.
TEST(SpecialFolders, TheLinuxHostReadsTheXdgUserFolders) {
  TempDir temp;
  const std::string home = temp.Path() + "/home";
  const std::string config = temp.Path() + "/config";
  fs::create_directories(home);
  fs::create_directories(config);
  ScopedEnv homeVariable("HOME", home);
  ScopedEnv configVariable("XDG_CONFIG_HOME", config);
  ScopedEnv dataVariable("XDG_DATA_HOME", temp.Path() + "/data");
  // Unset, so that a desktop folder from the session running the tests cannot get into the
  // results.
  ScopedEnv desktopVariable("XDG_DESKTOP_DIR", nullptr);
  struct Case {
    const char* label;
    std::optional<std::string> userDirs;  // user-dirs.dirs; none: no such file
    std::string desktop;                  // under the temporary folder, as a Linux path
  };
  // An indented line counts, and the last usable entry wins. Inside the quotes a backslash escapes
  // the next character, so a\"b\$c is read as a"b$c. A value without quotes and one starting with
  // $HOMEX are passed over, which leaves the default, Desktop under the home folder. The desktop
  // folders are not created, so their paths are given without existing.
  const Case cases[] = {
      {"no file", std::nullopt, "/home/Desktop"},
      {"under home", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/Schreibtisch"},
      {"absolute, trailing slash", "XDG_DESKTOP_DIR=\"" + temp.Path() + "/desk/\"\n", "/desk"},
      {"comments, other keys, last wins",
       "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/dl\"\n"
       "XDG_DESKTOP_DIR=\"$HOME/first\"\n  XDG_DESKTOP_DIR=\"$HOME/デスク トップ\"\n",
       "/home/デスク トップ"},
      {"shell escapes", "XDG_DESKTOP_DIR=\"$HOME/a\\\"b\\$c\"\n", "/home/a\"b$c"},
      {"not a path of the format", "XDG_DESKTOP_DIR=Desktop\nXDG_DESKTOP_DIR=\"$HOMEX/d\"\n",
       "/home/Desktop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Removed first, so that a row without a file does not meet the one of the row before.
    fs::remove(config + "/user-dirs.dirs");
    if (c.userDirs) std::ofstream(config + "/user-dirs.dirs") << *c.userDirs;
    PIDLIST_ABSOLUTE pidl = nullptr;
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &pidl), S_OK);
    char path[MAX_PATH + 1] = {};
    EXPECT_EQ(SHGetPathFromIDListA(pidl, path), TRUE);
    CoTaskMemFree(pidl);
    EXPECT_EQ(std::string(path), WindowsOf(temp.Path() + c.desktop));
  }
  EXPECT_EQ(FolderPath(CSIDL_STARTUP).value_or("(none)"), WindowsOf(config + "/autostart"));
  EXPECT_EQ(FolderPath(CSIDL_SENDTO).value_or("(none)"),
            WindowsOf(temp.Path() + "/data/kestrelbox/SendTo"));
  {
    // With XDG_CONFIG_HOME unset the folder falls back to .config under HOME. A relative
    // XDG_DATA_HOME is treated as if it were unset.
    ScopedEnv noConfig("XDG_CONFIG_HOME", nullptr);
    ScopedEnv noData("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(FolderPath(CSIDL_STARTUP).value_or("(none)"), WindowsOf(home + "/.config/autostart"));
    EXPECT_EQ(FolderPath(CSIDL_SENDTO).value_or("(none)"),
              WindowsOf(home + "/.local/share/kestrelbox/SendTo"));
  }
  {
    ScopedEnv desktop("XDG_DESKTOP_DIR", temp.Path() + "/from-env");
    // The last row's file is still there; it has to go before the environment variable can decide.
    fs::remove(config + "/user-dirs.dirs");
    EXPECT_EQ(FolderPath(CSIDL_DESKTOP).value_or("(none)"), WindowsOf(temp.Path() + "/from-env"))
        << "the environment counts when the file names no desktop";
  }
}

}  // namespace
