#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Ended-file rebuild soak: a one-second clip plays to its end, then N border drags (Xvfb + openbox),
# each rebuilding the player, which opens the ended file again; each step waits until that new
# open has played to its end. Prints private memory (RssAnon), RSS, open files and threads, and
# judges them as bench/soak_lib.sh says, with the clip playing again at the end.
# Usage: KESTRELBOX=build/app/Kestrelbox bench/ended_rebuild_soak.sh [N=200] [WARMUP=20] [EVERY=25]
source "$(dirname "$0")/../tests/e2e/lib.sh"
source "$(dirname "$0")/soak_lib.sh"
soak_arguments 200 20 25 "$@"
one_second_clip "$work/clip.mkv"
start_display
start_program
wait_for_window 1
geometry "$window"
open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the clip to end" ended_after none

# A rebuild, which opens the clip again, until CONDITION holds of the new item (ended_after,
# plays_after).
reopened() {
  local before
  before=$(track_id)
  rebuild
  wait_for 15 "the reopened clip: $1" "$1" "$before"
}
step() { reopened ended_after; }
plays_again() { reopened plays_after; }
run_soak step plays_again "rebuilds of an ended file"
