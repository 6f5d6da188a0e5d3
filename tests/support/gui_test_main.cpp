// SPDX-License-Identifier: GPL-3.0-or-later
// Widget and player tests run under Qt's offscreen platform with no sound, with the class library's
// application object initialised as the program does it.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/vcl/Forms.h"
#include "tests/support/translations.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the X11 tests set xcb before
  // The players' tests play their clips silently, whatever sound the machine has.
  setenv("KESTRELBOX_AO", "null", 0);
  // The open dialog's tests answer Qt's dialog, whatever chooser the desktop offers.
  setenv("KESTRELBOX_FILE_DIALOG", "qt", 0);
  QApplication app(argc, argv);
  Application->Initialize();
  // The program's texts in English, whatever the machine's language.
  InstallTranslations(English());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
