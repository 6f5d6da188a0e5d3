#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs bench/gui_stall.cpp (GUI_STALL, default build/bench/gui_stall) RUNS times (5) in a display
# of its own with openbox, and prints each run's figures.
here=$(cd "$(dirname "$0")" && pwd)
KESTRELBOX=${KESTRELBOX:-unused}
source "$here/../tests/e2e/lib.sh"
stall=${GUI_STALL:-$here/../build/bench/gui_stall}
[ -x "$stall" ] || fail "no $stall: build the benchmarks"
start_display
start_bus
for ((run = 1; run <= ${RUNS:-5}; run++)); do
  QT_QPA_PLATFORM=xcb KESTRELBOX_AO=null "$stall" "${REBUILDS:-10}" 2>/dev/null || fail "run $run failed"
done
