// SPDX-License-Identifier: GPL-3.0-or-later
// The main window playing a clip under a light, a dark and a high-contrast palette, grabbed from
// the X server as the screen shows it: docs/screenshots/theme-*.png (scripts/themed-screenshots).
// Usage: themed_screenshots CLIP FOLDER
#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <string>

#include "../support/test_media.h"
#include "../support/theme.h"
#include "app/Unit1.h"
#include "platform/com/widestring.h"
#include "platform/wmp/WMPLib.h"
#include "tests/support/form_probe.h"

namespace {

void PumpFor(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QPalette HighContrastPalette() {
  return ThemePalette(Qt::black, Qt::black, Qt::white, Qt::black, QColor(0xFF, 0xFF, 0x00));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  QApplication app(argc, argv);
  Application->Initialize();
  const std::string clip = argv[1], folder = argv[2];
  struct Theme {
    const char* name;
    QPalette palette;
  };
  const Theme themes[] = {
      {"light", LightPalette()}, {"dark", DarkPalette()}, {"high-contrast", HighContrastPalette()}};
  for (const Theme& theme : themes) {
    QApplication::setPalette(theme.palette);
    TForm1 form(nullptr);
    form.Show();
    PumpFor(300);
    PlayerOf(form)->SetURL(WideString::FromAnsi(WindowsPathOf(clip)));
    PumpFor(1500);
    QWidget* window = QApplication::activeWindow();
    if (!window) window = QApplication::topLevelWidgets().value(0);
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    const std::string path = folder + "/theme-" + theme.name + ".png";
    if (!shot.save(QString::fromStdString(path))) return 1;
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
