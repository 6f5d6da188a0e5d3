#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <fstream>

#include "../support/gui_test_support.h"
#include "platform/host/simulated_host.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"

TEST(Application, DefaultTitleComesFromTheExecutableName) {
  struct Case {
    const char* path;
    const char* title;
  };
  for (Case c : {Case{"/usr/bin/Kestrelbox", "Kestrelbox"},
                 Case{"/opt/x/KESTRELBOX.EXE", "Kestrelbox"},
                 Case{"/opt/x.y/player.tar.gz", "player"},
                 Case{"/opt/x/kB", "kb"}}) {
    kbx::host::SimulatedHost host;
    host.executablePath = c.path;
    kbx::host::ScopedHost scope(host);
    EXPECT_EQ(Application->Title(), c.title) << c.path;
  }
}

TEST(Application, HasTheProgramsIcon) { EXPECT_FALSE(Application->Icon()->Empty()); }

TEST(Align, TopThenClientFillTheParent) {
  TForm form(nullptr);
  form.SetClientWidth(400);
  form.SetClientHeight(300);
  auto* top = new TPanel(&form);
  auto* client = new TPanel(&form);
  top->SetHeight(41);
  top->SetAlign(alTop);
  client->SetAlign(alClient);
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
