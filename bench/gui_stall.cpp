// SPDX-License-Identifier: GPL-3.0-or-later
// The longest time the GUI thread stops answering, phase by phase: the main window's start and
// first player, the first file to its first frame, rebuilds with a file playing, and the
// information dialog's open. A 1 ms timer ticks throughout; a phase's figure is the longest gap
// between two ticks while it ran (a tick cannot come while the GUI thread is busy or asleep).
// Run it in an X display with a window manager (bench/gui_stall.sh).
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../tests/support/test_media.h"
#include "app/Unit1.h"
#include "event_pump.h"
#include "info/Info.h"
#include "platform/com/widestring.h"
#include "platform/vcl/OpenDialogListeners.h"
#include "platform/wmp/WMPLib.h"
#include "tests/support/form_probe.h"

namespace {

using Clock = std::chrono::steady_clock;

// The ticking timer and the longest gap between its ticks since the last Reset.
class StallWatch {
 public:
  StallWatch() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    timer_.start();
  }
  void Reset() {
    last_ = Clock::now();
    longest_ = 0;
  }
  double Longest() {
    Tick();
    return longest_;
  }

 private:
  void Tick() {
    const auto now = Clock::now();
    longest_ = std::max(longest_, std::chrono::duration<double, std::milli>(now - last_).count());
    last_ = now;
  }
  QTimer timer_;
  Clock::time_point last_ = Clock::now();
  double longest_ = 0;
};

double Position(TForm& form) {
  ComPtr<IWMPControls> controls;
  PlayerOf(form)->DefaultInterface()->get_controls(controls.Receive());
  double position = 0;
  if (controls) controls->get_currentPosition(&position);
  return position;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Application->Initialize();
  const auto dir = std::filesystem::temp_directory_path() / "kbx-gui-stall";
  std::filesystem::create_directories(dir);
  const std::string clip = (dir / "clip.mkv").string();
  if (!MakeTestVideo(clip, 60)) return 1;
  StallWatch watch;
  const int rebuilds = argc > 1 ? std::atoi(argv[1]) : 10;

  watch.Reset();
  TForm1 form(nullptr);
  form.Show();
  PumpFor(300);
  const double start = watch.Longest();

  // The first file as a user gives it: the open dialog shows (libmpv loads meanwhile), a moment
  // passes while the file is chosen, then the file is given.
  watch.Reset();
  NotifyOpenDialogListeners();
  PumpFor(700);
  PlayerOf(form)->SetURL(WideString::FromAnsi(WindowsPathOf(clip)));
  if (!Pump([&] { return Position(form) > 1.0; })) return 2;
  const double firstFile = watch.Longest();

  double rebuild = 0;
  int width = 502;
  for (int i = 0; i < rebuilds; ++i) {
    form.SetClientWidth(width += 2);
    PumpFor(50);
    const double saved = Position(form);
    watch.Reset();
    form.Perform(WM_EXITSIZEMOVE);
    if (!Pump([&] { return Position(form) > saved + 0.2; })) return 3;
    rebuild = std::max(rebuild, watch.Longest());
  }

  // The dialog is modal: a key closes it once it has shown for a while.
  QTimer::singleShot(500, [] {
    if (QWidget* dialog = QApplication::activeModalWidget()) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
      QApplication::sendEvent(dialog, &key);
    }
  });
  watch.Reset();
  ShowInfoDialog();
  const double dialog = watch.Longest();

  std::printf(
      "longest GUI-thread stall (ms): start %.1f, first file %.1f, rebuild %.1f (of %d), "
      "dialog %.1f\n",
      start, firstFile, rebuild, rebuilds, dialog);
  std::filesystem::remove_all(dir);
  return 0;
}
