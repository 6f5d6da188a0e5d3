#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A session bus that takes connections and never answers: the window maps about as soon as with
# a bus that works (both times are printed; only a hang is failed, since machines are noisy), the
# program says nothing about it, and it quits cleanly. Then a bus that answers late: the player
# comes onto it when it does.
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

# A bus that answers only after the start (a daemon still coming up): the window does not wait
# for it, and the player comes onto it once it answers, driven like any other.
bus_socket=$(sed -n 's/^unix:path=\([^,]*\).*/\1/p' <<<"$DBUS_SESSION_BUS_ADDRESS")
[ -S "$bus_socket" ] || fail "the test's bus has no socket path: $DBUS_SESSION_BUS_ADDRESS"
"$KBX_SILENT_BUS" "$work/late.sock" 3000 "$bus_socket" >"$work/late.out" 2>&1 &
pids+=($!)
wait_for 10 "the late bus" test -S "$work/late.sock"
timed_start DBUS_SESSION_BUS_ADDRESS="unix:path=$work/late.sock" XDG_RUNTIME_DIR="$work/runtime"
echo "window mapped after $(cat "$work/took") ms with a bus that answers 3 s late"
player="org.mpris.MediaPlayer2.kestrelbox.instance$program"
wait_for 15 "the player on the bus once it answered" is_status Stopped
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=30 -c:v mpeg4 \
  -q:v 5 "$work/clip.mkv" || fail "could not make the clip"
wait_for_window 1
geometry "$window"
open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the clip to play, as the bus sees it" is_status Playing
close_and_expect_clean_exit "$window"
echo "deadbus: passed"
