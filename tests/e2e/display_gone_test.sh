#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The display goes away while a clip plays (the X server ended): the program ends by itself with
# an ordinary exit status, not by a signal, and without a crash, and it gives back the screen
# saver's inhibit and its name on the bus as it goes.
source "$(dirname "$0")/lib.sh"
: "${KBX_SCREENSAVER:?the path of the stand-in screen saver}"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=60 -c:v mpeg4 \
  -q:v 5 "$work/clip.mkv" || fail "could not make the clip"
start_display
start_bus
start_standin

start_program
wait_for_window 1
geometry "$window"
open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the clip to play" plays_after none
wait_for 10 "the clip to go on" playing 0.5
wait_for 10 "the inhibit while the clip plays" held_now

kill "$xserver"
wait "$xserver" 2>/dev/null || true
unset DISPLAY  # nothing of the test's may draw there any more
wait_for_program_end 20
[ "$status" -lt 128 ] || fail "the program was ended by signal $((status - 128))"
if grep -qiE 'segmentation fault|core dumped|aborted|terminate called' "$work/program.log"; then
  fail "the program crashed: $(cat "$work/program.log")"
fi
! held_now || fail "the inhibit was not given back: $(cat "$calls")"
on_bus=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
  org.freedesktop.DBus.NameHasOwner string:"$player")
[[ $on_bus == *false* ]] || fail "the player's name is still on the bus"
echo "display_gone: passed (exit status $status)"
