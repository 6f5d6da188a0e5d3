#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# SIGTERM and SIGINT (as a logout sends them) while a clip plays: the program quits as when its
# window is closed, with status 0, and gives back the screen saver's inhibit first.
source "$(dirname "$0")/lib.sh"
: "${KBX_SCREENSAVER:?the path of the stand-in screen saver}"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=60 -c:v mpeg4 \
  -q:v 5 "$work/clip.mkv" || fail "could not make the clip"
start_display
start_bus
start_standin
released_all() { [ "$(count inhibit)" -gt 0 ] && [ "$(count inhibit)" -eq "$(count uninhibit)" ]; }

for signal in TERM INT; do
  start_program
  wait_for_window 1
  geometry "$window"
  open_file "$X" "$Y" "$work/clip.mkv"
  wait_for 15 "the clip to play" plays_after none
  wait_for 10 "the inhibit while the clip plays" held_now
  kill -"$signal" "$program"
  wait_for_program_end 15
  [ "$status" -eq 0 ] || fail "after SIG$signal the program exited with status $status"
  released_all || fail "after SIG$signal the inhibit was not given back: $(cat "$calls")"
done
echo "quit_signals: passed"
