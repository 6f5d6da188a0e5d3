#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Rebuild soak: N border drags through the real window manager (Xvfb + openbox) with a long clip
# playing, each ending in a rebuild that hands the open file over; prints the program's private
# memory (RssAnon), RSS, open files and threads after a warm-up and every EVERY drags, and judges
# them as bench/soak_lib.sh says. Usage: KESTRELBOX=build/app/Kestrelbox
# bench/rebuild_soak.sh [N=100] [WARMUP=10] [EVERY=100]. Exits non-zero when a rebuild does not
# happen or the soak does not hold.
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/soak_lib.sh"
soak_arguments 100 10 100 "$@"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=640x480:rate=30:duration=600 -c:v mpeg4 \
  -q:v 5 "$work/clip.mkv" || fail "could not make the clip"
start_display
start_program
wait_for_window 1
geometry "$window"
open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the clip to play" playing 0.5

still_plays() { is_status Playing || fail "the clip stopped playing: $(status)"; }
run_soak rebuild still_plays "rebuilds of a playing clip"
