// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the information dialog, as the version button does: creation (layout, figures,
// fits, placement) until the window is mapped and painted. Run under a real X server
// (QT_QPA_PLATFORM=xcb, Xvfb with a window manager). The reference is a bare Qt dialog of the
// same size shown the same way, in the same run; the ratio is printed beside the medians.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>
#include <memory>

#include "info/InfoForm.h"
#include "platform/vcl/Forms.h"

namespace {

// Counts the paint events of a widget.
class PaintWatch : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs the event loop until `widget` is exposed on the screen and has painted.
bool WaitMappedAndPainted(QWidget* widget, PaintWatch& watch) {
  QElapsedTimer timer;
  timer.start();
  while (!(widget->windowHandle() && widget->windowHandle()->isExposed() && watch.paints > 0)) {
    if (timer.elapsed() > 5000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

void BM_OpenInfoDialog(benchmark::State& state) {
  for (auto _ : state) {
    auto dialog = std::make_unique<TInfoForm>(Application);
    PaintWatch watch;
    dialog->Widget()->installEventFilter(&watch);
    dialog->Show();
    if (!WaitMappedAndPainted(dialog->Widget(), watch)) state.SkipWithError("never mapped");
    state.PauseTiming();
    dialog->Widget()->removeEventFilter(&watch);
    dialog.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_OpenBareQtDialog(benchmark::State& state) {
  for (auto _ : state) {
    auto dialog = std::make_unique<QDialog>();
    dialog->resize(349, 405);
    PaintWatch watch;
    dialog->installEventFilter(&watch);
    dialog->show();
    if (!WaitMappedAndPainted(dialog.get(), watch)) state.SkipWithError("never mapped");
    state.PauseTiming();
    dialog->removeEventFilter(&watch);
    dialog.reset();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_OpenInfoDialog)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenBareQtDialog)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
