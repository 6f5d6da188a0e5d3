// SPDX-License-Identifier: GPL-3.0-or-later
// Timings of the player control's life and of the main window's rebuild, with the real libmpv
// under Qt's offscreen platform (null video and audio outputs). Medians over repetitions.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "../tests/support/test_media.h"
#include "app/Unit1.h"
#include "event_pump.h"
#include "platform/com/widestring.h"
#include "platform/wmp/WMPLib.h"
#include "tests/support/form_probe.h"

namespace {

std::string g_clip;

ComPtr<IWMPCore> CreateControl(QWidget* container) {
  ComPtr<IWMPCore> core;
  CoCreateInstance(CLSID_WindowsMediaPlayer, nullptr, CLSCTX_INPROC_SERVER, IID_IWMPCore,
                   core.ReceiveVoid());
  core.As<IHostedControl>()->AttachWindow(container);
  return core;
}

void Destroy(ComPtr<IWMPCore>& core) {
  core.As<IHostedControl>()->Shutdown();
  core.Reset();
}

bool Playing(IWMPCore* core, double atLeast) {
  WMPOpenState state = wmposUndefined;
  core->get_openState(&state);
  if (state != wmposMediaOpen) return false;
  ComPtr<IWMPControls> controls;
  core->get_controls(controls.Receive());
  double position = 0;
  controls->get_currentPosition(&position);
  return position >= atLeast;
}

void PlayClip(IWMPCore* core) {
  WideString url = WideString::FromAnsi(WindowsPathOf(g_clip));
  core->put_URL(url.Get());
}

void BM_CreateAndInitialise(benchmark::State& state) {
  QWidget container;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    auto core = CreateControl(&container);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    state.PauseTiming();
    Destroy(core);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreateAndInitialise)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_DestroyWhilePlaying(benchmark::State& state) {
  QWidget container;
  for (auto _ : state) {
    auto core = CreateControl(&container);
    PlayClip(core.Get());
    Pump([&] { return Playing(core.Get(), 0.2); });
    auto start = std::chrono::steady_clock::now();
    Destroy(core);
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
}
BENCHMARK(BM_DestroyWhilePlaying)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReopenAtSavedPositionToFirstFrame(benchmark::State& state) {
  QWidget container;
  for (auto _ : state) {
    auto core = CreateControl(&container);
    auto start = std::chrono::steady_clock::now();
    PlayClip(core.Get());
    ComPtr<IWMPControls> controls;
    core->get_controls(controls.Receive());
    controls->put_currentPosition(6.0);
    bool ok = Pump([&] { return Playing(core.Get(), 6.0); });
    auto end = std::chrono::steady_clock::now();
    if (!ok) state.SkipWithError("the file did not reach its saved position");
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    Destroy(core);
  }
}
BENCHMARK(BM_ReopenAtSavedPositionToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The main window's rebuild with a file playing: WM_EXITSIZEMOVE until the new player is shown
// with its state restored (the call returns), and until it plays from the saved position.
void BM_RebuildToShown(benchmark::State& state, bool toFirstFrame) {
  TForm1 form(nullptr);
  form.Show();
  PlayerOf(form)->SetURL(WideString::FromAnsi(WindowsPathOf(g_clip)));
  Pump([&] { return Playing(PlayerOf(form)->DefaultInterface().Get(), 1.0); });
  int width = 502;
  for (auto _ : state) {
    {
      ResizeWatch resizes(form);
      form.SetClientWidth(width += 2);
      Pump([&] { return resizes.Count() > 0; });
    }
    ComPtr<IWMPControls> controls;
    PlayerOf(form)->DefaultInterface()->get_controls(controls.Receive());
    double saved = 0;
    controls->get_currentPosition(&saved);
    auto start = std::chrono::steady_clock::now();
    form.Perform(WM_EXITSIZEMOVE);
    if (toFirstFrame)
      Pump([&] { return Playing(PlayerOf(form)->DefaultInterface().Get(), saved); });
    auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    if (!toFirstFrame)
      Pump([&] { return Playing(PlayerOf(form)->DefaultInterface().Get(), saved); });
  }
}
BENCHMARK_CAPTURE(BM_RebuildToShown, state_restored, false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RebuildToShown, first_frame, true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  Application->Initialize();
  auto dir = std::filesystem::temp_directory_path() / "kbx-bench";
  std::filesystem::create_directories(dir);
  g_clip = (dir / "clip.mkv").string();
  if (!MakeTestVideo(g_clip, 30)) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  return 0;
}
