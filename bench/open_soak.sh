#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Open soak: N files opened one after another through the open dialog of the real program (Xvfb +
# openbox, driven like a user), taking turns among three clips: a short one played to its end, a
# longer one replaced while it plays, and a sound-only one played to its end. Prints private
# memory (RssAnon), RSS, open files and threads, and judges them as bench/soak_lib.sh says, with
# a clip playing at the end.
# Usage: KESTRELBOX=build/app/Kestrelbox bench/open_soak.sh [N=200] [WARMUP=20] [EVERY=25]
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/soak_lib.sh"
soak_arguments 200 20 25 "$@"
one_second_clip "$work/short.mkv"
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=480x360:rate=25:duration=60 -c:v mpeg4 \
  -q:v 5 "$work/long.mkv" || fail "could not make the long clip"
ffmpeg -nostdin -v error -f lavfi -i sine=frequency=330:duration=1 "$work/sound.wav" ||
  fail "could not make the sound"
start_display
start_program
wait_for_main_window

step() {  # $1: the step's number
  local before
  before=$(track_id || echo none)
  case $(($1 % 3)) in
    0)
      open_file "$MX" "$MY" "$work/short.mkv"
      wait_for 15 "the short clip to end" ended_after "$before"
      ;;
    1)
      open_file "$MX" "$MY" "$work/long.mkv"
      wait_for 15 "the long clip to play" plays_after "$before"
      ;;
    2)
      open_file "$MX" "$MY" "$work/sound.wav"
      wait_for 15 "the sound to end" ended_after "$before"
      ;;
  esac
}
long_plays() { step 1; }
run_soak step long_plays "files opened"
