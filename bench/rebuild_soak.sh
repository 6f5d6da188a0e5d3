#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Rebuild soak: N border drags through the real window manager (Xvfb + openbox) with a clip
# playing, each ending in a rebuild; prints the program's RSS, open files and threads after a
# warm-up, every EVERY drags and after the drags. Usage: KESTRELBOX=build/app/Kestrelbox
# bench/rebuild_soak.sh [N] [WARMUP] [EVERY]. Exits non-zero when a rebuild does not happen.
source "$(dirname "$0")/../tests/e2e/lib.sh"
rebuilds=${1:-100}
warmup=${2:-10}
every=${3:-100}
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=640x480:rate=30:duration=600 -c:v mpeg4 \
  -q:v 5 "$work/clip.mkv" || fail "could not make the clip"
start_display
start_program
wait_for_window 1
geometry "$window"
open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the clip to play" playing 0.5

figures() {  # RSS in KiB, open files, threads
  local rss threads fds
  rss=$(awk '/^VmRSS/ { print $2 }' "/proc/$program/status")
  threads=$(awk '/^Threads/ { print $2 }' "/proc/$program/status")
  fds=$(ls "/proc/$program/fd" | wc -l)
  echo "$rss $fds $threads"
}
caption=1
rebuild() {  # one border drag, alternately down and up, until the caption counts it
  local dy=$(((caption % 2) * 80 - 40))
  geometry "$window"
  frame_extents "$window"
  drag $((X + WIDTH / 2)) $((Y + HEIGHT + BOTTOM / 2)) $((X + WIDTH / 2)) $((Y + HEIGHT + BOTTOM / 2 + dy))
  caption=$((caption + 1))
  wait_for 20 "rebuild $caption" has_window_titled "$caption"
  window=$(window_titled "$caption")
}
for ((i = 0; i < warmup; i++)); do rebuild; done
read -r rss0 fds0 threads0 < <(figures)
start=$SECONDS
for ((i = 1; i <= rebuilds; i++)); do
  rebuild
  if ((i % every == 0)); then
    read -r rss fds threads < <(figures)
    printf 'after %5d: RSS %8d KiB (%+d), files %d, threads %d\n' "$i" "$rss" $((rss - rss0)) "$fds" "$threads"
  fi
done
read -r rss1 fds1 threads1 < <(figures)
is_status Playing || fail "the clip stopped playing: $(status)"
printf 'rebuilds %d after %d warm-up (%d s)\n' "$rebuilds" "$warmup" $((SECONDS - start))
printf 'RSS      %8d KiB -> %8d KiB  (%+d KiB)\n' "$rss0" "$rss1" $((rss1 - rss0))
printf 'files    %8d     -> %8d\n' "$fds0" "$fds1"
printf 'threads  %8d     -> %8d\n' "$threads0" "$threads1"
