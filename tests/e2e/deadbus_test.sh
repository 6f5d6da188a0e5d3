#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A session bus that takes connections and never answers: the window maps about as soon as with
# a bus that works (both times are printed; only a hang is failed, since machines are noisy), the
# program says nothing about it, and it quits cleanly.
source "$(dirname "$0")/lib.sh"
: "${KBX_SILENT_BUS:?the path of the silent bus stand-in}"
start_display
export KESTRELBOX_AO=null

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Starts the program with the environment given (NAME=VALUE...) and prints the milliseconds until
# its window is mapped; $program is its PID.
timed_start() {
  local begun
  begun=$(now_ms)
  env "$@" "$KESTRELBOX" >"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
  wait_for 20 "the window titled 1" has_window_titled 1
  echo $(($(now_ms) - begun)) >"$work/took"
}

start_bus
timed_start DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS"
normal=$(cat "$work/took")
wait_for_window 1
close_and_expect_clean_exit "$window"

"$KBX_SILENT_BUS" "$work/silent.sock" >"$work/silent.out" 2>&1 &
pids+=($!)
wait_for 10 "the silent bus" test -S "$work/silent.sock"
mkdir -p -m 700 "$work/runtime"
timed_start DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent.sock" XDG_RUNTIME_DIR="$work/runtime"
silent=$(cat "$work/took")
echo "window mapped after ${normal} ms with a working bus, ${silent} ms with a silent one"
[ "$silent" -lt 10000 ] || fail "the start waited on the silent bus: ${silent} ms"
wait_for_window 1
close_and_expect_clean_exit "$window"
if grep -qi 'dbus\|d-bus' "$work/program.log"; then
  fail "the program spoke of the bus: $(cat "$work/program.log")"
fi
echo "deadbus: passed"
