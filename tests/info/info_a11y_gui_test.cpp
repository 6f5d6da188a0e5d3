// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog as assistive technology reads it, over a simulated host with real
// folders: a dialog named by its caption, every visible label text named by its caption, the six
// clickable labels links whose press action does what their click does (the same handler,
// through the same error boundary), no caption changed; and its white surface on a dark theme.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../support/gui_test_support.h"
#include "../support/theme.h"
#include "info/Info.h"
#include "info/InfoForm.h"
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

QAccessibleInterface* Accessible(TControl* control) {
  return QAccessible::queryAccessibleInterface(control->Widget());
}

class InfoDialogA11y : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* folder : {"/program", "/desk"}) fs::create_directory(temp_.Path() + folder);
    executable_ = temp_.Path() + "/program/a.b.exe";
    std::ofstream(executable_) << "not a program";
    host_.executablePath = executable_;
    host_.shellFolders = {{ShellFolder::Desktop, temp_.Path() + "/desk"}};
    scoped_.emplace(host_);
    RegisterShellLinkClass();
    form_ = std::make_unique<TInfoForm>(Application);
    form_->Show();  // a link is pressed only where it can be seen
    ASSERT_TRUE(WaitFor([&] { return form_->Widget()->isVisible(); }));
    host_.launches.clear();
  }
  void TearDown() override {
    form_.reset();
    Application->ShowTaskbarPresence(true);  // the dialog hid it as it showed
    scoped_.reset();
  }

  std::vector<TLabel*> Labels() const {
    std::vector<TLabel*> labels;
    for (int i = 0; i < form_->ComponentCount(); ++i) {
      if (auto* label = dynamic_cast<TLabel*>(form_->Components(i))) labels.push_back(label);
    }
    return labels;
  }
  std::vector<TLabel*> Links() const {
    return {form_->LblExeName, form_->lblURL,          form_->Label1,
            form_->lblMail,    form_->LblOpenFolderIn, form_->LblLaunchOnDesktop};
  }

  // What a label's activation leaves behind: the shell's launches, the desktop's files and the
  // error box's messages.
  struct Effect {
    std::vector<std::pair<std::vector<std::string>, std::string>> launches;
    std::set<std::string> desktop;
    std::vector<std::string> errors;
    bool operator==(const Effect&) const = default;
  };
  Effect Observed() const {
    Effect effect{host_.launches, {}, errors_.Messages()};
    for (const auto& entry : fs::directory_iterator(temp_.Path() + "/desk")) {
      effect.desktop.insert(entry.path().filename().string());
    }
    return effect;
  }
  void Reset() {
    host_.launches.clear();
    for (const auto& entry : fs::directory_iterator(temp_.Path() + "/desk")) fs::remove(entry);
  }
  // A click as the class library delivers it: the bound OnClick, through the error boundary.
  static void Click(TLabel* label) {
    CallGuarded([label] { label->OnClick(label); });
  }
  // The link's press action, as a screen reader runs it; true once it has had its effect.
  static void Press(TLabel* label) {
    QAccessibleActionInterface* actions = Accessible(label)->actionInterface();
    ASSERT_NE(actions, nullptr) << label->Name();
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
        << label->Name();
    actions->doAction(QAccessibleActionInterface::pressAction());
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

TEST_F(InfoDialogA11y, EveryVisibleLabelIsTextOrALinkNamedByItsCaption) {
  const std::vector<TLabel*> links = Links();
  int visible = 0;
  for (TLabel* label : Labels()) {
    if (!label->Widget()->isVisible()) continue;
    ++visible;
    QAccessibleInterface* accessible = Accessible(label);
    ASSERT_NE(accessible, nullptr) << label->Name();
    const bool link = std::find(links.begin(), links.end(), label) != links.end();
    EXPECT_EQ(accessible->role(), link ? QAccessible::Link : QAccessible::StaticText)
        << label->Name();
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), label->Caption()) << label->Name();
    EXPECT_FALSE(accessible->state().invisible) << label->Name();
  }
  EXPECT_GE(visible, 20);
  for (TLabel* link : links) EXPECT_TRUE(link->Widget()->isVisible()) << link->Name();
  QAccessibleInterface* icon = Accessible(form_->AppIcon);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->text(QAccessible::Name).toStdString(), "Program icon");
}

TEST_F(InfoDialogA11y, ReadingAndPressingChangesNoCaption) {
  struct Case {
    TLabel* label;
    const char* caption;
  };
  const Case fixed[] = {
      {form_->Label2, "System Information"},
      {form_->Label3, "Process Information"},
      {form_->LblOpenFolderIn, "Open Folder This Program Installed"},
      {form_->LblLaunchOnDesktop, "Create Shortcut on \"Desktop\""},
      {form_->LblLaunchOnStartup, "Create Shortcut into \"Startup\""},
      {form_->LblOpenStartup, "(Open)"},
  };
  for (TLabel* label : Labels()) Accessible(label)->text(QAccessible::Name);
  Press(form_->LblOpenFolderIn);
  ASSERT_TRUE(WaitFor([&] { return !host_.launches.empty(); }));
  for (const Case& c : fixed) EXPECT_EQ(c.label->Caption(), c.caption) << c.label->Name();
  EXPECT_EQ(form_->LblExeName->Caption(), "a.b.exe");
}

// Each link's press action does what a click on it does, and nothing more.
TEST_F(InfoDialogA11y, EachLinksPressDoesWhatItsClickDoes) {
  for (TLabel* link : Links()) {
    SCOPED_TRACE(link->Name());
    Reset();
    Click(link);
    const Effect clicked = Observed();
    Reset();
    Press(link);
    // The press comes from the event loop, as a click does.
    WaitFor([&] { return Observed() == clicked; });
    EXPECT_TRUE(Observed() == clicked);
    EXPECT_FALSE(WaitFor([&] { return !(Observed() == clicked); }, std::chrono::milliseconds(200)))
        << "more than one click's worth";
  }
  // The ones that are seen: the addresses and the folder open through the shell, the shortcut
  // is written on the desktop.
  Reset();
  Press(form_->LblLaunchOnDesktop);
  EXPECT_TRUE(WaitFor([&] { return fs::exists(temp_.Path() + "/desk/a.b.lnk"); }));
  Press(form_->lblURL);
  EXPECT_TRUE(WaitFor([&] { return host_.launches.size() == 1; }));
  EXPECT_TRUE(errors_.Messages().empty());
}

TEST_F(InfoDialogA11y, APressThatFailsIsReportedAsAClickThatFails) {
  host_.shellFolders.erase(ShellFolder::Desktop);
  Click(form_->LblLaunchOnDesktop);
  ASSERT_EQ(errors_.Messages().size(), 1u);
  Press(form_->LblLaunchOnDesktop);
  ASSERT_TRUE(WaitFor([&] { return errors_.Messages().size() == 2; }));
  EXPECT_EQ(errors_.Messages()[1], errors_.Messages()[0]);
  EXPECT_NE(errors_.Messages()[1].find("The system cannot find the path specified."),
            std::string::npos)
      << errors_.Messages()[1];
}

// Shown by the version button's routine, the dialog is a modal dialog named by its caption.
TEST_F(InfoDialogA11y, TheDialogIsAModalDialogNamedByItsCaption) {
  form_.reset();
  QAccessible::Role role = QAccessible::NoRole;
  bool modal = false;
  std::string name, caption;
  QTimer::singleShot(0, [&] {
    QWidget* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    CloseIfStillShown(window, "the information dialog");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(window);
    role = accessible->role();
    modal = accessible->state().modal;
    name = accessible->text(QAccessible::Name).toStdString();
    caption = window->windowTitle().toStdString();
    QTest::keyClick(window, Qt::Key_Shift);
  });
  ShowInfoDialog();
  EXPECT_EQ(role, QAccessible::Dialog);
  EXPECT_TRUE(modal);
  EXPECT_FALSE(caption.empty());
  EXPECT_EQ(name, caption);
}

// The layout says white: the dialog stays white on a dark theme, and its fixed colours stay.
TEST(InfoDialogTheme, TheWhiteSurfaceStaysWhiteOnADarkTheme) {
  SimulatedHost host;
  host.executablePath = KBX_PROGRAM_FILE;
  ScopedHost scope(host);
  ScopedPalette theme(DarkPalette());
  TInfoForm dialog(Application);
  dialog.Show();
  ASSERT_TRUE(WaitFor([&] { return dialog.Widget()->isVisible(); }));
  const QImage panel = dialog.PnlBack->Widget()->grab().toImage();
  EXPECT_EQ(panel.pixelColor(panel.width() - 3, panel.height() - 3), QColor(Qt::white));
  // The memory line is drawn in teal, as its layout says (a stem of a letter is the colour itself).
  const QRect line = dialog.LblPhys->Widget()->geometry();
  auto nearTeal = [](const QColor& c) {
    return std::abs(c.red() - 0) + std::abs(c.green() - 128) + std::abs(c.blue() - 128) <= 12;
  };
  bool teal = false;
  for (int y = line.top(); y <= line.bottom() && !teal; ++y) {
    for (int x = line.left(); x <= line.right() && !teal; ++x)
      teal = nearTeal(panel.pixelColor(x, y));
  }
  EXPECT_TRUE(teal) << "no pixel of the memory line in teal";
  dialog.Hide();
  Application->ShowTaskbarPresence(true);
}

}  // namespace
