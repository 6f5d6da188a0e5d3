#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ended-file rebuild soak: a one-second clip plays to its end, then N border drags (Xvfb + openbox),
# each rebuilding the player, which opens the ended file again; each step waits until that new
# open has played to its end. Prints private memory (RssAnon), RSS, open files and threads, and
# judges them as bench/soak_lib.sh says, with the clip playing again at the end.
# Usage: KESTRELBOX=build/app/Kestrelbox bench/ended_rebuild_soak.sh [N=200] [WARMUP=20] [EVERY=25]
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/soak_lib.sh"
steps=${1:-200}
warmup=${2:-20}
every=${3:-25}
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=640x480:rate=30:duration=1 \
  -f lavfi -i sine=frequency=440:duration=1 -c:v mpeg4 -q:v 5 -c:a mp2 "$work/clip.mkv" ||
  fail "could not make the clip"
start_display
start_program
wait_for_window 1
geometry "$window"
open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the clip to end" ended_after none

step() {  # a rebuild that opens the ended clip again, until it has ended once more
  local before
  before=$(track_id)
  rebuild
  wait_for 15 "the reopened clip to end" ended_after "$before"
}
for ((i = 0; i < warmup; i++)); do step; done
soak_begin
for ((i = 1; i <= steps; i++)); do
  step
  soak_sample "$i" "$every"
done
before=$(track_id)
rebuild
wait_for 10 "the clip to play again" plays_after "$before"
soak_verdict "rebuilds of an ended file"
