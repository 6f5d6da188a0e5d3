// SPDX-License-Identifier: GPL-3.0-or-later
// The Info unit's shell routines over the simulated host: where ShellOpen starts, what the special
// folders give, the shortcut file CreateShortcut writes, and how it fails with the real class,
// without it, and with fakes that lack an interface or record every call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "info/InfoLinks.h"
#include "platform/com/com.h"
#include "platform/com/comptr.h"
#include "platform/com/object.h"
#include "platform/com/olecheck.h"
#include "platform/win32/shell.h"
#include "platform/win32/shelllink.h"
#include "platform/winbase/codepage.h"
#include "platform/winbase/errors.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/simulated_host.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using kbx::host::ScopedHost;
using kbx::host::ShellFolder;
using kbx::host::SimulatedHost;

// The texts of a saved shell link, read by the format's rules.
struct LinkTexts {
  std::string path;                 // LinkInfo's LocalBasePath
  std::u16string workingDirectory;  // StringData, when its flag is set
  std::u16string arguments;
};

// Walks the file the way the shell link format lays it out: a fixed header, then the parts that
// the flags announce, each found from the size of the one before it. It steps from the header
// straight to LinkInfo, so it holds only for links that carry no item ID list, name or relative
// path in front of the parts read here.
LinkTexts ReadLink(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reads a little-endian number of `count` bytes by starting at the highest one: the bytes 34 12
  // give 0x12, then 0x1234. `at()` throws on a file that is too short, so a truncated link fails
  // the test instead of reading past the end.
  auto u = [&](std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
      value = value << 8 | static_cast<unsigned char>(b.at(at + i));
    return value;
  };
  // Reads one StringData entry and moves `at` past it, ready for the next. The count is in UTF-16
  // units, not bytes, and no terminator follows: "/starup" has 7 units and takes 2 + 14 = 16
  // bytes.
  auto counted = [&](std::size_t& at) {
    std::u16string text;
    const std::size_t count = u(at, 2);
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char16_t>(u(at + 2 + 2 * i, 2));
    at += 2 + 2 * count;
    return text;
  };
  LinkTexts texts;
  // The flags sit at byte 20 of the header, whose full length is 0x4C.
  const std::uint32_t flags = u(20, 4);
  std::size_t at = 0x4C;
  if (flags & 0x02) {
    // The number at offset 16 of LinkInfo is itself counted from the start of LinkInfo, hence the
    // `at +`. The path ends at its first zero byte.
    texts.path = std::string(b.c_str() + at + u(at + 16, 4));
    // LinkInfo opens with its own total size, so adding it lands on the first StringData entry.
    at += u(at, 4);
  }
  // The format fixes this order. Reading the arguments first would return the working directory in
  // a link that has both.
  if (flags & 0x10) texts.workingDirectory = counted(at);
  if (flags & 0x20) texts.arguments = counted(at);
  return texts;
}

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM must be initialised before a test creates the link object; TearDown holds the matching
    // call.
    CoInitialize(nullptr);
    RegisterShellLinkClass();
    // Taken after the registration, so that objects alive from the setup belong to the baseline
    // and only what a test leaves behind shows up as a difference.
    liveAtStart_ = LiveComObjects();
    // With an empty path, the tests' names such as "/k" would lie at the file system's root.
    ASSERT_FALSE(temp_.Path().empty());
  }
  void TearDown() override {
    // The class table outlives a test, and some tests remove the shell-link class or put a fake in
    // its place. Registering it again leaves the real one for whatever runs next.
    RegisterShellLinkClass();
    EXPECT_EQ(LiveComObjects(), liveAtStart_) << "a COM reference was not released";
    CoUninitialize();
  }

  SimulatedHost host_;
  // Refers to `host_` and so must be declared after it: members are destroyed in reverse order,
  // which ends the scope while the host still exists. Changes a test makes to `host_` take effect
  // without a new scope.
  ScopedHost scoped_{host_};
  TempDir temp_;
  long liveAtStart_ = 0;
};

TEST_F(LinksTest, ShellOpenStartsInThePathPartOfItsTarget) {
  const std::string t = temp_.Path(), w = WindowsOf(temp_.Path());
  fs::create_directory(t + "/k");
  fs::create_directory(t + "/表");
  struct Case {
    const char* label;
    UINT codePage;
    std::string target;
    std::string argument, folder;  // what xdg-open is given, and where it starts
  };
  const Case cases[] = {
      {"folder ending in a backslash: the folder itself", CP_UTF8, w + "\\k\\", t + "/k/",
       t + "/k/"},
      {"special folder: its parent", CP_UTF8, w + "\\k", t + "/k", t + "/"},
      {"web address: the scheme, which is no folder", CP_UTF8, "http://x", "http://x", ""},
      {"the mail text: \"MailTo:\", no folder", CP_UTF8,
       "MailTo:someone@example.com?subject=from [a.b.exe] user",
       "mailto:someone@example.com?subject=from [a.b.exe] user", ""},
      {"a Shift-JIS name ending in byte 0x5C", CP_SHIFT_JIS, w + "\\\x95\x5C", t + "/表", t + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Set for each case, because the same bytes split differently: in Shift-JIS 0x95 0x5C is the
    // one character 表, and its second byte must not be taken for a backslash.
    ScopedCodePage codePage(c.codePage);
    host_.launches.clear();
    ShellOpen(c.target, "");
    ASSERT_EQ(host_.launches.size(), 1u);
    EXPECT_EQ(host_.launches[0].first, (std::vector<std::string>{"xdg-open", c.argument}));
    EXPECT_EQ(host_.launches[0].second, c.folder);
  }
}

// A host whose launches raise: ShellOpen must swallow that too.
class RaisingHost final : public kbx::host::Host {
 public:
  // Apart from Launch, the members give empty or fixed answers, so the exception can come from
  // nowhere else.
  kbx::host::VersionRecordOffer VersionOffer() const override { return {}; }
  kbx::host::VersionRecord Version() const override { return {}; }
  std::optional<kbx::host::RegistryKey> LocalMachineKey(const std::string&) const override {
    return std::nullopt;
  }
  std::string ExecutablePath() const override { return "/opt/k/a.b.exe"; }
  kbx::host::MemoryFacts Memory() const override { return {}; }
  kbx::host::ProcessMemoryFacts ProcessMemory() const override { return {}; }
  kbx::host::ProcessTimeFacts ProcessTimes() const override { return {}; }
  std::int64_t SystemTimeNow() const override { return 0; }
  kbx::host::TimeZoneFacts TimeZone() const override { return {}; }
  kbx::host::CalendarTime LocalTimeNow() const override { return {}; }
  std::string ThousandsSeparator() const override { return ","; }
  std::string DecimalSeparator() const override { return "."; }
  kbx::host::ModuleOffer ProcessStatusModule() const override { return {}; }
  std::optional<kbx::host::ScreenRect> WorkArea() const override { return std::nullopt; }
  std::optional<std::string> ShellFolderPath(ShellFolder) const override { return std::nullopt; }
  int Launch(const std::vector<std::string>&, const std::string&) const override {
    throw std::runtime_error("the desktop is gone");
  }
  std::optional<std::string> EnvironmentValue(const std::string&) const override {
    return std::nullopt;
  }
  std::optional<std::string> SessionBusAddress() const override { return std::nullopt; }
};

// Goes through three ways to fail: a target that never reaches the host, a launch that returns an
// error, and a launch that throws.
TEST_F(LinksTest, ShellOpenIsSilentWhateverHappens) {
  EXPECT_NO_THROW(ShellOpen("notes.txt", "")) << "no delimiter: no folder, nothing to open";
  EXPECT_TRUE(host_.launches.empty());
  host_.launchError = ENOENT;
  EXPECT_NO_THROW(ShellOpen("http://x", ""));
  // The simulated host records a launch even when it fails, so the single entry proves that
  // ShellOpen did try.
  EXPECT_EQ(host_.launches.size(), 1u);
  RaisingHost raising;
  // Covers the fixture's host for the rest of the test. It comes after `raising` so that it is
  // destroyed first.
  ScopedHost scoped(raising);
  EXPECT_NO_THROW(ShellOpen("http://x", ""));
}

TEST_F(LinksTest, SpecialFoldersAreWindowsPathsOrEmpty) {
  host_.shellFolders = {{ShellFolder::Desktop, "/home/u/Desktop"},
                        {ShellFolder::Startup, "/home/u/.config/autostart"}};
  EXPECT_EQ(GetDesktopFolder(), "Z:\\home\\u\\Desktop");
  EXPECT_EQ(GetStartupFolder(), "Z:\\home\\u\\.config\\autostart");
  EXPECT_EQ(GetSendToFolder(), "") << "the host names no SendTo folder";
  EXPECT_EQ(GetSpecialFolder(CSIDL_DESKTOP), "Z:\\home\\u\\Desktop");
  EXPECT_EQ(GetSpecialFolder(0x0005), "") << "an identifier without a Linux counterpart";
  // The path has 301 characters, 303 with the drive in front, which is beyond the 260 of Win32's
  // MAX_PATH.
  host_.shellFolders[ShellFolder::SendTo] = "/" + std::string(300, 's');
  EXPECT_EQ(GetSendToFolder(), "") << "too long for the buffer: nothing, never a cut path";
}

TEST_F(LinksTest, CreateShortcutWritesTheLinkIntoTheFolder) {
  const std::string t = temp_.Path(), w = WindowsOf(temp_.Path());
  struct Case {
    const char* label;
    std::string target, folder;
    std::u16string workingDirectory;
  };
  const Case cases[] = {
      {"subfolder, folder with backslash", "Z:\\opt\\k\\a.b.exe", w + "\\", u"Z:\\opt\\k"},
      {"drive root, folder without backslash", "Z:\\a.b.exe", w, u"Z:\\"},
      {"no delimiter: no working directory", "a.b.exe", w, u""},
  };
  // The cases share one folder and one link name, so from the second on each call overwrites an
  // existing file.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_NO_THROW(CreateShortcut(c.target, c.folder, "a.b"));
    ASSERT_TRUE(fs::exists(t + "/a.b.lnk"));
    const LinkTexts link = ReadLink(t + "/a.b.lnk");
    EXPECT_EQ(link.path, c.target);
    // The target up to its last backslash, without it: Z:\opt\k\a.b.exe gives Z:\opt\k. At a drive
    // root the backslash stays, because Z: alone would not name the root.
    EXPECT_EQ(link.workingDirectory, c.workingDirectory);
    EXPECT_EQ(link.arguments, u"/starup");
    EXPECT_EQ(std::distance(fs::directory_iterator(t), fs::directory_iterator()), 1)
        << "the same name is written again, and nothing else";
  }
}

TEST_F(LinksTest, CreateShortcutWithoutAFolderFailsInsteadOfWritingAtTheRoot) {
  const std::string gone = WindowsOf(temp_.Path() + "/gone");
  // Two kinds of missing folder: the Desktop of a host to which this test gives no shell folders,
  // and a path under the temporary folder that was never created.
  for (const std::string& folder : {GetDesktopFolder(), gone}) {
    SCOPED_TRACE(folder);
    try {
      CreateShortcut("Z:\\opt\\k\\a.b.exe", folder, "a.b");
      ADD_FAILURE() << "no error";
    } catch (const EOleException& e) {
      EXPECT_EQ(e.ErrorCode(), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
      EXPECT_EQ(e.Message(), "The system cannot find the path specified.");
    }
  }
  // An empty folder joined to the name by a backslash would be \a.b.lnk, a file at the root.
  EXPECT_FALSE(fs::exists("/a.b.lnk"));
}

// An executable path that has no Windows form reads as empty: the shortcut to it fails as a
// folder that cannot be reached does, and no nameless link is left in the folder.
TEST_F(LinksTest, CreateShortcutWithoutATargetFailsAndWritesNothing) {
  try {
    CreateShortcut("", WindowsOf(temp_.Path()), "");
    ADD_FAILURE() << "no error";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(e.Message(), "The system cannot find the path specified.");
  }
  EXPECT_TRUE(fs::is_empty(temp_.Path()));
}

TEST_F(LinksTest, CreateShortcutWithoutTheClassRaisesTheComError) {
  // A null creator takes the class out of the table; TearDown puts it back.
  CoRegisterClassCreator(CLSID_ShellLink, nullptr);
  try {
    CreateShortcut("Z:\\opt\\k\\a.b.exe", WindowsOf(temp_.Path()), "a.b");
    ADD_FAILURE() << "no error";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(e.Message(), "Class not registered");
  }
  EXPECT_TRUE(fs::is_empty(temp_.Path()));
}

// --- Fakes registered under the shell-link class id ---

struct FakeBehaviour {
  bool offersShellLink = true;
  bool offersPersistFile = true;
  HRESULT save = S_OK;
};
// Global because the class table takes a plain function, which leaves no place to pass state to
// the fakes. They read it at the moment of each call, so a test may change it after SetUp.
FakeBehaviour g_fake;
// One log shared by the fakes, so the order of calls across different objects can be checked.
std::vector<std::string> g_calls;

std::string InterfaceName(REFIID riid) {
  if (riid == IID_IUnknown) return "IUnknown";
  if (riid == IID_IShellLinkA) return "IShellLinkA";
  if (riid == IID_IPersistFile) return "IPersistFile";
  return GuidToString(riid);
}

class FakePersistFile final : public ComObject<IPersistFile, IPersist> {
 public:
  HRESULT GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT IsDirty() override { return E_NOTIMPL; }
  HRESULT Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
  // The error text is set before the failure code is returned, as COM expects: the caller looks
  // for it only after seeing the code.
  HRESULT Save(LPCOLESTR name, BOOL remember) override {
    g_calls.push_back("Save " + WideToUtf8(name) + (remember ? " TRUE" : " FALSE"));
    if (FAILED(g_fake.save)) SetErrorInfoText(u"fake", u"Refused by the fake", IID_IPersistFile);
    return g_fake.save;
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT GetCurFile(LPOLESTR*) override { return E_NOTIMPL; }
};

// The IShellLinkA face is an object of its own, so that what is asked of it is told apart from
// what is asked of the object CoCreateInstance gave. Its setters fail: the results are ignored.
class FakeShellLink final : public ComObject<IShellLinkA> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    g_calls.push_back("IShellLinkA reference asked for " + InterfaceName(riid));
    if (riid == IID_IUnknown || riid == IID_IShellLinkA) return HandOut(this, object);
    // The new object's first reference passes to the caller, so nothing is released here. The cast
    // matters because the object has more than one interface, and the caller will use the untyped
    // pointer as an IPersistFile.
    if (riid == IID_IPersistFile && g_fake.offersPersistFile) {
      *object = static_cast<IPersistFile*>(new FakePersistFile);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT GetPath(LPSTR, int, WIN32_FIND_DATAA*, DWORD) override { return E_NOTIMPL; }
  HRESULT GetIDList(PIDLIST_ABSOLUTE*) override { return E_NOTIMPL; }
  HRESULT SetIDList(PCIDLIST_ABSOLUTE) override { return E_NOTIMPL; }
  HRESULT GetDescription(LPSTR, int) override { return E_NOTIMPL; }
  HRESULT SetDescription(LPCSTR) override { return E_NOTIMPL; }
  HRESULT GetWorkingDirectory(LPSTR, int) override { return E_NOTIMPL; }
  HRESULT SetWorkingDirectory(LPCSTR directory) override {
    g_calls.push_back(std::string("SetWorkingDirectory ") + directory);
    return E_FAIL;
  }
  HRESULT GetArguments(LPSTR, int) override { return E_NOTIMPL; }
  HRESULT SetArguments(LPCSTR arguments) override {
    g_calls.push_back(std::string("SetArguments ") + arguments);
    return E_FAIL;
  }
  HRESULT GetHotkey(WORD*) override { return E_NOTIMPL; }
  HRESULT SetHotkey(WORD) override { return E_NOTIMPL; }
  HRESULT GetShowCmd(int*) override { return E_NOTIMPL; }
  HRESULT SetShowCmd(int) override { return E_NOTIMPL; }
  HRESULT GetIconLocation(LPSTR, int, int*) override { return E_NOTIMPL; }
  HRESULT SetIconLocation(LPCSTR, int) override { return E_NOTIMPL; }
  HRESULT SetRelativePath(LPCSTR, DWORD) override { return E_NOTIMPL; }
  HRESULT Resolve(HWND, DWORD) override { return E_NOTIMPL; }
  HRESULT SetPath(LPCSTR file) override {
    g_calls.push_back(std::string("SetPath ") + file);
    return E_FAIL;
  }
};

class FakeLinkObject final : public ComObject<IUnknown> {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    g_calls.push_back("object asked for " + InterfaceName(riid));
    if (riid == IID_IUnknown) return HandOut(this, object);
    if (riid == IID_IShellLinkA && g_fake.offersShellLink) {
      *object = static_cast<IShellLinkA*>(new FakeShellLink);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
};

// The query takes a reference of its own for the caller, and Release then gives up the one from
// `new`. If the query fails, that Release destroys the object, so neither outcome disturbs the
// count checked in TearDown.
HRESULT CreateFakeLink(REFIID riid, void** object) {
  auto* fake = new FakeLinkObject;
  const HRESULT hr = fake->QueryInterface(riid, object);
  fake->Release();
  return hr;
}

class FakeLinkTest : public LinksTest {
 protected:
  void SetUp() override {
    // Must come first: it registers the real class, which would otherwise replace the fake.
    LinksTest::SetUp();
    // The globals keep their values from one test to the next, so both are cleared here.
    g_fake = {};
    g_calls.clear();
    CoRegisterClassCreator(CLSID_ShellLink, &CreateFakeLink);
  }
};

// Each case withholds one interface. Both must be obtained before the first setter runs, so the
// log may hold queries but no call that starts with "Set". The folder Z:\links need not exist, as
// the fake writes no file.
TEST_F(FakeLinkTest, AnObjectWithoutEitherInterfaceIsNotSupported) {
  for (const FakeBehaviour& fake :
       {FakeBehaviour{false, true, S_OK}, FakeBehaviour{true, false, S_OK}}) {
    SCOPED_TRACE(fake.offersShellLink ? "no IPersistFile" : "no IShellLinkA");
    g_fake = fake;
    g_calls.clear();
    try {
      CreateShortcut("Z:\\opt\\k\\a.b.exe", "Z:\\links", "a.b");
      ADD_FAILURE() << "no error";
    } catch (const EIntfCastError& e) {
      EXPECT_EQ(e.Message(), "Interface not supported");
    }
    EXPECT_EQ(std::count_if(g_calls.begin(), g_calls.end(),
                            [](const std::string& call) { return call.starts_with("Set"); }),
              0)
        << "nothing is set on an object that cannot be saved";
  }
}

// Compares the whole log, so an extra, missing or reordered call fails. The setters return E_FAIL
// and the save still follows, which shows that their results do not stop the shortcut. The
// folder's trailing backslash does not appear twice in the saved name.
TEST_F(FakeLinkTest, ThreePropertiesInOrderOnTheLinkThenOneSaveOfItsPersistFile) {
  CreateShortcut("Z:\\opt\\k\\a.b.exe", "Z:\\links\\", "a.b");
  const std::vector<std::string> expected = {
      "object asked for IUnknown",
      "object asked for IShellLinkA",
      "IShellLinkA reference asked for IPersistFile",
      "SetArguments /starup",
      "SetPath Z:\\opt\\k\\a.b.exe",
      "SetWorkingDirectory Z:\\opt\\k",
      "Save Z:\\links\\a.b.lnk FALSE",
  };
  EXPECT_EQ(g_calls, expected);
}

// A drive root keeps one backslash between the drive and the name: Z:\ gives Z:\a.b.lnk. The
// Linux root is the root of drive Z:, as the shell names it.
TEST_F(FakeLinkTest, AShortcutIntoADriveRootHasOneBackslash) {
  host_.shellFolders = {{ShellFolder::Desktop, "/"}};
  ASSERT_EQ(GetDesktopFolder(), "Z:\\");
  // The same root written with its backslash, without it, and as the shell gives it.
  for (const std::string& folder : {std::string("Z:\\"), std::string("Z:"), GetDesktopFolder()}) {
    SCOPED_TRACE(folder);
    g_calls.clear();
    CreateShortcut("Z:\\a.b.exe", folder, "a.b");
    // Calling back() on an empty vector is undefined, so the test stops here if nothing was
    // recorded.
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls.back(), "Save Z:\\a.b.lnk FALSE");
  }
}

TEST_F(FakeLinkTest, TheSaveNameReachesUtf16ThroughTheCodePage) {
  ScopedCodePage codePage(CP_SHIFT_JIS);
  // 表 ends in the byte 0x5C, which must survive the removal of a trailing backslash.
  CreateShortcut("Z:\\\x95\x5C\\a.exe", "Z:\\\x95\x5C", "\x95\x5C");
  ASSERT_FALSE(g_calls.empty());
  EXPECT_EQ(g_calls.back(), "Save Z:\\表\\表.lnk FALSE");
}

TEST_F(FakeLinkTest, AFailedSaveRaisesWithTheObjectsErrorInfo) {
  g_fake.save = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  try {
    CreateShortcut("Z:\\opt\\k\\a.b.exe", "Z:\\links", "a.b");
    ADD_FAILURE() << "no error";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.ErrorCode(), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    // The text is the one the fake stored, not the system's message for the code, so the object's
    // error information takes precedence.
    EXPECT_EQ(e.Message(), "Refused by the fake");
  }
}

}  // namespace
