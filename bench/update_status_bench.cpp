// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog's refresh on the real Linux host (/proc, getrusage, the tz database,
// the user's locale), as Timer1 runs it twice a second, and the calls it is made of.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <memory>

#include "info/InfoForm.h"
#include "info/InfoStatus.h"
#include "platform/vcl/Forms.h"
#include "platform/win32/localeinfo.h"
#include "platform/win32/psapi.h"
#include "platform/win32/sysinfo.h"

namespace {

TInfoForm* g_form = nullptr;

void BM_UpdateStatus(benchmark::State& state) {
  for (auto _ : state) g_form->UpdateStatus();
}
BENCHMARK(BM_UpdateStatus)->Unit(benchmark::kMicrosecond);

void BM_GlobalMemoryStatus(benchmark::State& state) {
  for (auto _ : state) {
    MEMORYSTATUS status{};
    status.dwLength = sizeof status;
    GlobalMemoryStatus(&status);
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_GlobalMemoryStatus)->Unit(benchmark::kMicrosecond);

void BM_GetProcessMemoryInfo(benchmark::State& state) {
  for (auto _ : state) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    benchmark::DoNotOptimize(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
  }
}
BENCHMARK(BM_GetProcessMemoryInfo)->Unit(benchmark::kMicrosecond);

void BM_GetProcessTimes(benchmark::State& state) {
  for (auto _ : state) {
    FILETIME creation, exit, kernel, user;
    benchmark::DoNotOptimize(
        GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user));
  }
}
BENCHMARK(BM_GetProcessTimes)->Unit(benchmark::kMicrosecond);

void BM_GetTimeZoneInformation(benchmark::State& state) {
  for (auto _ : state) {
    TIME_ZONE_INFORMATION zone{};
    benchmark::DoNotOptimize(GetTimeZoneInformation(&zone));
  }
}
BENCHMARK(BM_GetTimeZoneInformation)->Unit(benchmark::kMicrosecond);

// Each of the seventeen sizes of a refresh reads the user's separators.
void BM_FormatSize(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(FormatSize(2, 8'589'934'592));
}
BENCHMARK(BM_FormatSize)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  Application->Initialize();
  auto form = std::make_unique<TInfoForm>(nullptr);
  form->Timer1->SetEnabled(false);  // the benchmark calls the refresh itself
  g_form = form.get();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
