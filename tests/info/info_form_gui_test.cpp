// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog over a simulated host: its caption and texts, its fits and placement,
// and its keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../support/gui_test_support.h"
#include "info/Info.h"
#include "info/InfoForm.h"
#include "platform/win32/winuser.h"
#include "tests/support/simulated_host.h"

namespace {

using kbx::host::ScopedHost;
using kbx::host::SimulatedHost;

// A host whose executable is the built program, with its version resource.
SimulatedHost ProgramHost() {
  SimulatedHost host;
  host.executablePath = KBX_PROGRAM_FILE;
  host.version.platformId = kbx::host::kPlatformIdLinux;
  host.version.csdVersion = "Test OS";
  return host;
}

std::unique_ptr<TInfoForm> CreateDialog() {
  return std::make_unique<TInfoForm>(Application);
}

// Runs `during` inside the dialog's modal show, then presses `key` on it; the show must end, and
// a show that does not end within the bound fails the test instead of hanging it.
void WhileShown(const std::function<void(TInfoForm&)>& during, Qt::Key key = Qt::Key_Shift) {
  QTimer::singleShot(0, [&] {
    TInfoForm* dialog = nullptr;
    for (int i = 0; i < Application->ComponentCount(); ++i) {
      if (auto* form = dynamic_cast<TInfoForm*>(Application->Components(i))) dialog = form;
    }
    ASSERT_NE(dialog, nullptr);
    CloseIfStillShown(dialog->Widget(),
                      "the information dialog after key " + std::to_string(static_cast<int>(key)));
    auto* window = QApplication::activeModalWidget();
    ASSERT_NE(window, nullptr);
    during(*dialog);
    QTest::keyClick(window, key);
  });
  ShowInfoDialog();
}

}  // namespace

TEST(InfoForm, CaptionAndVersionTextsComeFromTheExecutable) {
  TempDir dir;
  const std::string bare = dir.File("Kestrelbox");
  std::filesystem::copy_file("/bin/true", bare);
  struct Case {
    std::string executable;
    const char* caption;
    const char* version;
    bool described;
  };
  for (const Case& c :
       {Case{KBX_PROGRAM_FILE, "Kestrelbox Ver.0.7.11.29 - InfoForm", "Ver.0.7.11.29", true},
        Case{bare, "Kestrelbox Ver. - InfoForm", "Ver.", false}}) {
    SimulatedHost host = ProgramHost();
    host.executablePath = c.executable;
    ScopedHost scope(host);
    auto dialog = CreateDialog();
    EXPECT_EQ(dialog->Caption(), c.caption);
    EXPECT_EQ(dialog->LblExeVersion->Caption(), c.version);
    EXPECT_EQ(dialog->LblExeName->Caption(), "Kestrelbox");
    EXPECT_EQ(!dialog->LblFileDescription->Caption().empty(), c.described) << c.executable;
  }
}

// Only the first "Microsoft " goes, and only in that case.
TEST(InfoForm, TheSystemLineLosesTheFirstMicrosoft) {
  struct Case {
    const char* csd;
    const char* shown;
  };
  for (Case c : {Case{"Microsoft Microsoft OS", "Microsoft OS (Linux 1.2.3)"},
                 Case{"microsoft OS", "microsoft OS (Linux 1.2.3)"},
                 Case{"MicrosoftOS", "MicrosoftOS (Linux 1.2.3)"}}) {
    SimulatedHost host = ProgramHost();
    host.version = {1, 2, 3, kbx::host::kPlatformIdLinux, c.csd};
    ScopedHost scope(host);
    EXPECT_EQ(CreateDialog()->LblOsVersion->Caption(), c.shown);
  }
  SimulatedHost xp = ProgramHost();
  xp.version = {5, 1, 2600, 2, "Service Pack 2", 2, 0, 0x0100, 1};
  ScopedHost scope(xp);
  EXPECT_EQ(CreateDialog()->LblOsVersion->Caption(),
            "Windows XP Professional Service Pack 2 (Build 2600)");
}

// Centred on the work area by its outer size at creation, rounding toward zero; the work
// area's own corner counts.
TEST(InfoForm, IsCentredOnTheWorkArea) {
  SimulatedHost host = ProgramHost();
  int width = 0, height = 0;
  {
    ScopedHost scope(host);
    auto dialog = CreateDialog();
    width = dialog->Width();
    height = dialog->Height();
  }
  struct Case {
    const char* label;
    kbx::host::ScreenRect area;
    int left, top;
  };
  const Case cases[] = {
      {"at the origin, even margins", {0, 0, width + 686, height + 306}, 343, 153},
      {"odd margins round down", {0, 0, width + 5, height + 7}, 2, 3},
      {"a panel on the left and on top", {60, 30, 60 + width + 100, 30 + height + 40}, 110, 50},
      {"larger than the work area", {0, 0, width - 3, height - 5}, -1, -2},
  };
  for (const Case& c : cases) {
    host.workArea = c.area;
    ScopedHost scope(host);
    auto dialog = CreateDialog();
    EXPECT_EQ(dialog->Width(), width) << c.label;
    EXPECT_EQ(dialog->Left(), c.left) << c.label;
    EXPECT_EQ(dialog->Top(), c.top) << c.label;
  }
}

// The form fits the panel's stored size at once; the panel fits its visible content when it
// is shown, moving it 2 px right and 4 px down; the form follows with its corner fixed.
TEST(InfoForm, FitsTheFormToThePanelAndThePanelToItsContent) {
  SimulatedHost host = ProgramHost();
  ScopedHost scope(host);
  auto dialog = CreateDialog();
  EXPECT_EQ(dialog->ClientWidth(), 329);
  EXPECT_EQ(dialog->ClientHeight(), 401);
  EXPECT_EQ(dialog->PnlBack->Left(), 0);
  EXPECT_EQ(dialog->PnlBack->Top(), 0);
  EXPECT_EQ(dialog->LblExeName->Left(), 56);  // not fitted before it is shown

  const int left = dialog->Left(), top = dialog->Top();
  dialog->Show();
  ASSERT_TRUE(WaitFor([&] { return dialog->LblExeName->Left() == 58; }));
  EXPECT_EQ(dialog->LblExeName->Top(), 20);
  EXPECT_EQ(dialog->AppIcon->Left(), 10);
  EXPECT_EQ(dialog->LblFileDescription->Top(), 10);    // the topmost
  EXPECT_EQ(dialog->LblLaunchOnStartup->Left(), 104);  // hidden: neither counts nor moves
  EXPECT_EQ(dialog->LblOpenSendTo->Top(), 232);
  int right = 0, bottom = 0;
  for (int i = 0; i < dialog->PnlBack->ControlCount(); ++i) {
    TControl* c = dialog->PnlBack->Controls(i);
    if (!c->Visible()) continue;
    right = std::max(right, c->Left() + c->Width());
    bottom = std::max(bottom, c->Top() + c->Height());
  }
  EXPECT_EQ(dialog->PnlBack->Width(), right + 10);
  EXPECT_EQ(dialog->PnlBack->Height(), bottom + 10);
  EXPECT_TRUE(WaitFor([&] { return dialog->ClientWidth() == dialog->PnlBack->Width(); }));
  EXPECT_EQ(dialog->ClientHeight(), dialog->PnlBack->Height());
  EXPECT_EQ(dialog->Left(), left);
  EXPECT_EQ(dialog->Top(), top);

  // A label that grows widens the panel and the form to the right only.
  const int panelWidth = dialog->PnlBack->Width();
  dialog->LblOsVersion->SetCaption(std::string(120, 'W'));
  EXPECT_GT(dialog->PnlBack->Width(), panelWidth);
  EXPECT_EQ(dialog->PnlBack->Width(),
            dialog->LblOsVersion->Left() + dialog->LblOsVersion->Width() + 10);
  EXPECT_TRUE(WaitFor([&] { return dialog->ClientWidth() == dialog->PnlBack->Width(); }));
  EXPECT_EQ(dialog->Left(), left);
  EXPECT_EQ(dialog->Top(), top);
  EXPECT_EQ(dialog->LblExeName->Left(), 58);
  dialog->Hide();
}

TEST(InfoForm, AnyKeyClosesItModifiersAlone) {
  SimulatedHost host = ProgramHost();
  ScopedHost scope(host);
  const int before = Application->ComponentCount();
  for (Qt::Key key : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_A, Qt::Key_Escape,
                      Qt::Key_F5, Qt::Key_Space}) {
    bool shown = false;
    WhileShown([&](TInfoForm&) { shown = true; }, key);
    EXPECT_TRUE(shown) << key;
    EXPECT_EQ(Application->ComponentCount(), before) << "the dialog is destroyed after " << key;
  }
}

// Each opening is a fresh dialog: filled and centred anew, and the taskbar presence is hidden
// only while it shows.
TEST(InfoForm, TwoOpeningsAreIndependent) {
  SimulatedHost host = ProgramHost();
  ScopedHost scope(host);
  // A first opening lets the platform learn the window manager's frame.
  WhileShown([](TInfoForm&) {});
  std::string captions[2];
  int lefts[2] = {};
  bool taskbar[2] = {true, true};
  for (int i = 0; i < 2; ++i) {
    WhileShown([&](TInfoForm& dialog) {
      captions[i] = dialog.LblExeVersion->Caption();
      lefts[i] = dialog.Left();
      taskbar[i] = IsWindowVisible(Application->Handle());
      dialog.LblExeVersion->SetCaption("changed");
      dialog.SetLeft(dialog.Left() + 50);
    });
  }
  EXPECT_EQ(captions[0], "Ver.0.7.11.29");
  EXPECT_EQ(captions[1], captions[0]);
  EXPECT_EQ(lefts[1], lefts[0]);
  EXPECT_FALSE(taskbar[0]);
  EXPECT_FALSE(taskbar[1]);
  Application->ShowTaskbarPresence(true);
}
