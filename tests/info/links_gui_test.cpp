// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's link labels, clicked as the class library clicks them (through the handlers the
// stored layout bound and the error boundary), over a simulated host with real folders.
#include <gtest/gtest.h>

#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/gui_test_support.h"
#include "info/InfoForm.h"
#include "platform/com/com.h"
#include "platform/vcl/ErrorBoundary.h"
#include "platform/win32/shelllink.h"
#include "tests/support/scoped_env.h"
#include "tests/support/simulated_host.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using kbx::host::ScopedHost;
using kbx::host::ShellFolder;
using kbx::host::SimulatedHost;

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A string of the link's StringData: a 16-bit count, then UTF-16LE (ASCII here).
std::string CountedUtf16(const std::string& ascii) {
  std::string bytes = {static_cast<char>(ascii.size() & 0xFF),
                       static_cast<char>(ascii.size() >> 8)};
  for (char c : ascii) bytes += {c, '\0'};
  return bytes;
}

class LinkLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"/program", "/desk", "/auto", "/send"}) {
      fs::create_directory(temp_.Path() + folder);
    }
    executable_ = temp_.Path() + "/program/a.b.exe";
    std::ofstream(executable_) << "not a program";
    host_.executablePath = executable_;
    host_.shellFolders = {{ShellFolder::Desktop, temp_.Path() + "/desk"},
                          {ShellFolder::Startup, temp_.Path() + "/auto"},
                          {ShellFolder::SendTo, temp_.Path() + "/send"}};
    scoped_.emplace(host_);
    RegisterShellLinkClass();
    form_ = std::make_unique<TInfoForm>(Application);
    host_.launches.clear();
  }
  void TearDown() override {
    form_.reset();
    scoped_.reset();
  }

  // A click as the class library delivers it: the bound OnClick, through the error boundary.
  static void Click(TLabel* label) {
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->OnClick) << "no handler bound by the layout";
    CallGuarded([label] { label->OnClick(label); });
  }

  std::vector<std::string> FilesIn(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(temp_.Path() + folder)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  TempDir temp_;
  std::string executable_;
  SimulatedHost host_;
  std::optional<ScopedHost> scoped_;
  std::unique_ptr<TInfoForm> form_;
  ErrorBoxRecorder errors_;
  // No file manager may answer the property request for real.
  ScopedEnv noBus_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/kbx-test-bus"};
};

TEST_F(LinkLabels, AddressLabelsOpenTheirTexts) {
  form_->lblURL->SetCaption("HTTP://Example.COM/Home");
  form_->Label1->SetHint("https://search.example/?q=Kestrelbox");
  form_->lblMail->SetCaption("someone@example.com");
  struct Case {
    TLabel* label;
    const char* opened;
  };
  for (const Case& c :
       {Case{form_->lblURL, "http://Example.COM/Home"},
        Case{form_->Label1, "https://search.example/?q=Kestrelbox"},
        Case{form_->lblMail, "mailto:someone@example.com?subject=from [a.b.exe] user"}}) {
    SCOPED_TRACE(c.opened);
    host_.launches.clear();
    Click(c.label);
    ASSERT_EQ(host_.launches.size(), 1u);
    EXPECT_EQ(host_.launches[0].first, (std::vector<std::string>{"xdg-open", c.opened}));
    EXPECT_EQ(host_.launches[0].second, "");
  }
  EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(LinkLabels, FolderLabelsOpenTheirFoldersFromTheParent) {
  const std::string t = temp_.Path();
  struct Case {
    TLabel* label;
    std::string opened, folder;
  };
  for (const Case& c : {Case{form_->LblOpenFolderIn, t + "/program/", t + "/program/"},
                        Case{form_->LblOpenStartup, t + "/auto", t + "/"},
                        Case{form_->LblOpenSendTo, t + "/send", t + "/"}}) {
    SCOPED_TRACE(c.opened);
    host_.launches.clear();
    Click(c.label);
    ASSERT_EQ(host_.launches.size(), 1u);
    EXPECT_EQ(host_.launches[0].first, (std::vector<std::string>{"xdg-open", c.opened}));
    EXPECT_EQ(host_.launches[0].second, c.folder);
  }
}

TEST_F(LinkLabels, ShortcutLabelsWriteTheProgramsLinkIntoTheirFolder) {
  struct Case {
    TLabel* label;
    const char* folder;
  };
  for (const Case& c :
       {Case{form_->LblLaunchOnDesktop, "/desk"}, Case{form_->LblLaunchOnStartup, "/auto"},
        Case{form_->LblLaunchOnSendTo, "/send"}}) {
    SCOPED_TRACE(c.folder);
    Click(c.label);
    Click(c.label);  // the same file again, without a word
    EXPECT_EQ(FilesIn(c.folder), std::vector<std::string>{"a.b.lnk"});
    const std::string link = ReadBytes(temp_.Path() + c.folder + "/a.b.lnk");
    EXPECT_NE(link.find(WindowsOf(executable_) + '\0'), std::string::npos) << "the target";
    EXPECT_NE(link.find(CountedUtf16(WindowsOf(temp_.Path() + "/program"))), std::string::npos)
        << "the working directory";
    EXPECT_NE(link.find(CountedUtf16("/starup")), std::string::npos) << "the arguments";
  }
  EXPECT_TRUE(errors_.Messages().empty());
  EXPECT_TRUE(host_.launches.empty());
}

TEST_F(LinkLabels, SharedHandlersIgnoreOtherSenders) {
  form_->LblLaunchOnStartupClick(form_->lblURL);
  form_->LblLaunchOnStartupClick(form_->LblOpenStartup);
  form_->LblOpenStartupClick(form_->lblMail);
  form_->LblOpenStartupClick(form_->LblLaunchOnDesktop);
  form_->Label1Click(form_.get());  // not a label
  EXPECT_TRUE(host_.launches.empty());
  for (const char* folder : {"/desk", "/auto", "/send"}) EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(LinkLabels, ADesktopTheShellCannotNameIsAnErrorNotALinkAtTheRoot) {
  host_.shellFolders.erase(ShellFolder::Desktop);
  Click(form_->LblLaunchOnDesktop);
  ASSERT_EQ(errors_.Messages().size(), 1u);
  EXPECT_NE(errors_.Messages()[0].find("The system cannot find the path specified."),
            std::string::npos)
      << errors_.Messages()[0];
  EXPECT_FALSE(fs::exists("/a.b.lnk"));
}

TEST_F(LinkLabels, ThePropertySheetWithoutAFileManagerIsSilent) {
  Click(form_->LblExeName);
  EXPECT_TRUE(errors_.Messages().empty());
  EXPECT_TRUE(host_.launches.empty());
}

// A launch that fails (no opener, no permission, no memory) is not reported, and the dialog
// stays open: ShellOpen discards every failure.
TEST_F(LinkLabels, AFailedLaunchShowsNothingAndLeavesTheDialogOpen) {
  form_->lblURL->SetCaption("http://example.com/");
  form_->Label1->SetHint("https://search.example/?q=Kestrelbox");
  form_->lblMail->SetCaption("someone@example.com");
  for (int error : {ENOENT, EACCES, ENOMEM}) {
    SCOPED_TRACE(error);
    host_.launchError = error;
    host_.launches.clear();
    bool openAfterClicks = false;
    QTimer::singleShot(0, form_->Widget(), [&] {
      for (TLabel* label : {form_->lblURL, form_->Label1, form_->lblMail}) Click(label);
      openAfterClicks = form_->Widget()->isVisible() && form_->ModalResult() == mrNone;
      form_->Close();
    });
    form_->ShowModal();
    EXPECT_TRUE(openAfterClicks);
    EXPECT_EQ(host_.launches.size(), 3u) << "each label tried to open its text";
  }
  EXPECT_TRUE(errors_.Messages().empty());
  Application->ShowTaskbarPresence(true);  // the dialog hid it
}

// An executable path that the Windows view cannot hold (a backslash in a folder's name, a colon
// in the file's) reads as empty: the dialog shows no name and no version, as for a file without
// them; the desktop shortcut fails with the error box and writes nothing; the folder and
// property links open nothing.
TEST_F(LinkLabels, AnExecutablePathWithoutAWindowsFormWritesNoShortcut) {
  for (const std::string& path :
       {temp_.Path() + "/a\\b/Kestrelbox", temp_.Path() + "/program/Kestrel:box"}) {
    SCOPED_TRACE(path);
    host_.executablePath = path;
    form_ = std::make_unique<TInfoForm>(Application);
    EXPECT_EQ(form_->Caption(), " Ver. - InfoForm");
    EXPECT_EQ(form_->LblExeName->Caption(), "");
    EXPECT_EQ(form_->LblExeVersion->Caption(), "Ver.");
    host_.launches.clear();
    const std::size_t reported = errors_.Messages().size();
    Click(form_->LblLaunchOnDesktop);
    ASSERT_EQ(errors_.Messages().size(), reported + 1);
    EXPECT_NE(errors_.Messages().back().find("The system cannot find the path specified."),
              std::string::npos)
        << errors_.Messages().back();
    EXPECT_TRUE(FilesIn("/desk").empty());
    Click(form_->LblOpenFolderIn);
    Click(form_->LblExeName);
    EXPECT_TRUE(host_.launches.empty());
    // The mail still opens, with no name in its subject.
    form_->lblMail->SetCaption("someone@example.com");
    Click(form_->lblMail);
    ASSERT_EQ(host_.launches.size(), 1u);
    EXPECT_EQ(
        host_.launches[0].first,
        (std::vector<std::string>{"xdg-open", "mailto:someone@example.com?subject=from [] user"}));
    EXPECT_EQ(errors_.Messages().size(), reported + 1) << "nothing else is reported";
  }
}

}  // namespace
