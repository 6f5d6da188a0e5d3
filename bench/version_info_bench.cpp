// SPDX-License-Identifier: GPL-3.0-or-later
// GetVersionInfoValue on the program's own executable, as the information dialog calls it: each
// call reads the file anew (section headers, section names, ".rsrc") and converts one string.
// Target: median at most 50 us per call.
#include <benchmark/benchmark.h>

#include <string>

#include "info/Info.h"
#include "platform/win32/paths.h"

namespace {

void BM_GetVersionInfoValue(benchmark::State& state) {
  const std::string path = LinuxToWindowsPath(KBX_PROGRAM_FILE).value();
  const char* key = VersionInfoKeys[static_cast<std::size_t>(state.range(0))];
  if (GetVersionInfoValue(key, path).empty()) {
    state.SkipWithError("the program's version resource has no such value");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(GetVersionInfoValue(key, path));
  }
  state.SetLabel(key);
}

// 2: "FileDescription" (converted from UTF-16 through iconv), 3: "FileVersion".
BENCHMARK(BM_GetVersionInfoValue)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace
