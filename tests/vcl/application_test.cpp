// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <fstream>

#include "../support/gui_test_support.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/winbase/errors.h"
#include "tests/support/scoped_code_page.h"
#include "tests/support/simulated_host.h"

// Checks the application's default title and icon, the alignment of panels on a form, and the open
// dialog's result. A simulated host supplies the executable path from which the title is derived,
// and it is installed anew for each row, so no case sees another's path. The dialog tests arrange
// the user's answer before they call Execute, then compare the stored file name with the Windows
// form of the path.
TEST(Application, DefaultTitleComesFromTheExecutableName) {
  struct Case {
    const char* path;
    const char* title;
  };
  // The title is the file name up to its first dot, with the first character kept and the rest
  // lowered: player.tar.gz gives player, kB gives kb, and the dot in the directory x.y cuts
  // nothing.
  for (Case c :
       {Case{"/usr/bin/Kestrelbox", "Kestrelbox"}, Case{"/opt/x/KESTRELBOX.EXE", "Kestrelbox"},
        Case{"/opt/x.y/player.tar.gz", "player"}, Case{"/opt/x/kB", "kb"}}) {
    kbx::host::SimulatedHost host;
    host.executablePath = c.path;
    kbx::host::ScopedHost scope(host);
    EXPECT_EQ(Application->Title(), c.title) << c.path;
  }
}

// The title's file name follows the double-byte rules, and every later character is lowered.
TEST(Application, DefaultTitleHandlesDoubleByteAndNonAsciiNames) {
  struct Case {
    UINT codePage;
    const char* path;   // UTF-8, as Linux has it
    const char* title;  // UTF-8
  };
  // In code page 932 the second byte of 表 and of ソ is 0x5C, the backslash, so a bytewise search
  // for a separator would split these characters, in the last row inside the directory.
  for (Case c : {Case{65001, "/opt/x/KÄSE.exe", "Käse"}, Case{65001, "/opt/x/ÉCLAIR", "Éclair"},
                 Case{932, "/opt/x/表.exe", "表"}, Case{932, "/opt/x/ソフト.exe", "ソフト"},
                 Case{932, "/opt/表/AB.exe", "Ab"}}) {
    ScopedCodePage codePage(c.codePage);
    kbx::host::SimulatedHost host;
    host.executablePath = c.path;
    kbx::host::ScopedHost scope(host);
    EXPECT_EQ(AnsiToUtf8(Application->Title()), c.title) << c.path << " in " << c.codePage;
  }
}

TEST(Application, HasTheProgramsIcon) {
  EXPECT_FALSE(Application->Icon()->Empty());
}

TEST(Align, TopThenClientFillTheParent) {
  TForm form(nullptr);
  form.SetClientWidth(400);
  form.SetClientHeight(300);
  auto* top = new TPanel(&form);
  auto* client = new TPanel(&form);
  top->SetHeight(41);
  top->SetAlign(alTop);
  client->SetAlign(alClient);
  // The client panel gets its parent first, so it must give way when the top panel arrives: 300 -
  // 41 leaves 259, and after the resize 100 - 41 leaves 59.
  client->SetParent(&form);
  top->SetParent(&form);
  EXPECT_EQ(top->Width(), 400);
  EXPECT_EQ(client->Top(), 41);
  EXPECT_EQ(client->Height(), 259);
  form.SetClientWidth(500);
  form.SetClientHeight(100);
  EXPECT_TRUE(WaitFor([&] { return client->Width() == 500; }));
  EXPECT_EQ(client->Height(), 59);
  top->Hide();
  EXPECT_EQ(client->Top(), 0);
}

TEST(OpenDialog, ReturnsTheChosenFileInTheWindowsView) {
  TempDir dir;
  std::string file = dir.File("a clip.mp4");
  std::ofstream(file) << "x";
  TOpenDialog dialog(nullptr);
  AnswerOpenDialog(file);
  ASSERT_TRUE(dialog.Execute());
  std::string expected = "Z:" + file;
  for (char& c : expected) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(dialog.FileName(), expected);

  AnswerOpenDialog("");
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName(), expected);  // a cancel keeps the last choice
}

// A name with a backslash has no Windows form: the choice is reported, not taken for a cancel.
TEST(OpenDialog, ReportsAChosenFileTheWindowsViewCannotHold) {
  TempDir dir;
  std::string file = dir.File("back\\slash.mp4");
  std::ofstream(file) << "x";
  TOpenDialog dialog(nullptr);
  AnswerOpenDialog(file);
  try {
    dialog.Execute();
    // FAIL returns from the test, so the check of FileName at the end runs only after the
    // exception and shows that the refused choice was not stored.
    FAIL() << "the choice was taken for a cancel";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("back\\slash.mp4"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(SysErrorMessage(ERROR_PATH_NOT_FOUND)), std::string::npos);
  }
  EXPECT_EQ(dialog.FileName(), "");
}
