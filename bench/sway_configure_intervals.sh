#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How often a window hears of a compositor's move or resize: drags the program's window under
# headless sway with a virtual pointer at several hand speeds, and prints the intervals between
# the ConfigureNotify events of its window, as another X client on XWayland receives them (the
# program gets the same). The settle time that ends a compositor gesture must be longer than any
# interval within a steady drag.
#
#   KESTRELBOX=build/app/Kestrelbox KBX_VIRTUAL_POINTER=build/tests/wayland/kbx_virtual_pointer \
#     bench/sway_configure_intervals.sh [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export KESTRELBOX=${KESTRELBOX:-$root/build/app/Kestrelbox}
export KBX_VIRTUAL_POINTER=${KBX_VIRTUAL_POINTER:-$root/build/tests/wayland/kbx_virtual_pointer}
source "$root/tests/e2e/lib.sh"
source "$root/tests/e2e/sway_lib.sh"

mkdir "$work/media"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=600 \
  -c:v mpeg4 -q:v 5 "$work/media/clip.mkv" || fail "could not make the test video"
start_program_in_sway "$work/media"
# The program plays while it is dragged, as in use.
choose_only_file $((X + 56)) $((Y + 20))
picture() { awk -v b="$(sway_brightness $((X + 100)) $((Y + 100)) 300 150)" 'BEGIN { exit !(b > 0.1) }'; }
wait_for 15 "the picture" picture

window=$(swaymsg -t get_tree | jq -r --argjson pid "$program" \
  '.. | objects | select(.pid? == $pid and .name == "1") | .window')
log="$work/configure.log"
: >"$log"
# Each ConfigureNotify stamped as it arrives (bash's microsecond clock). xev is the job, so that
# ending it by its PID ends the reader too.
xev -id "$window" -event structure > >(while IFS= read -r line; do
  [[ $line == ConfigureNotify* ]] && echo "$EPOCHREALTIME" >>"$log"
done) &
pids+=($!)
wait_for 5 "xev" xprop -id "$window" WM_NAME

# Waits until no ConfigureNotify came for a second: the previous drag is over.
quiet() {
  local last
  while :; do
    last=$(wc -l <"$log")
    sleep 1
    [ "$(wc -l <"$log")" = "$last" ] && return
  done
}

printf '%-30s %6s %8s %8s %8s %8s %8s\n' "drag (pixels per step / ms)" events "pace ms" median p95 max "max-pace"
# drag NAME KIND PIXELS-PER-STEP MS-PER-STEP: 60 pixels by the bottom border or the title bar,
# down and back up by turns, then the hand rests; prints the intervals' figures.
way=1
drag() {
  local name=$1 kind=$2 step=$3 ms=$4 steps=$((60 / $3)) start_line x y dx dy
  quiet
  # The main window, whatever its caption (each rebuild counts one up).
  sway_geometry "$(sway_windows | head -1 | cut -f1)"
  if [ "$kind" = border ]; then
    x=$((X + WIDTH / 2)) y=$((Y + HEIGHT + 1)) dx=0 dy=$((60 * way))
  else
    x=$((X + WIDTH / 2)) y=$((TITLE_Y + TITLE_HEIGHT / 2)) dx=$((60 * way)) dy=$((30 * way))
  fi
  way=$((-way))
  start_line=$(($(wc -l <"$log") + 1))
  hand move "$x" "$y" press 1 glide $((x + dx)) $((y + dy)) "$steps" "$ms" release 1
  quiet
  tail -n +"$start_line" "$log" | awk -v name="$name" -v pace="$ms" '
    NR > 1 { d[++n] = ($1 - prev) * 1000 } { prev = $1 }
    END {
      if (n == 0) { printf "%-30s %6d\n", name, NR; exit }
      # sorted copy for the median and the 95th percentile
      for (i = 1; i <= n; i++) s[i] = d[i]
      for (i = 2; i <= n; i++) { v = s[i]; for (j = i - 1; j >= 1 && s[j] > v; j--) s[j + 1] = s[j]; s[j + 1] = v }
      printf "%-30s %6d %8.1f %8.1f %8.1f %8.1f %8.1f\n", name, NR, pace, s[int((n + 1) / 2)],
        s[int(n * 0.95 + 0.999)], s[n], s[n] - pace
    }'
}

rounds=${1:-2}
for ((round = 0; round < rounds; round++)); do
  for kind in border title; do
    drag "$kind crawl (1/100)" "$kind" 1 100
    drag "$kind slow (1/40)" "$kind" 1 40
    drag "$kind 125 Hz slow (1/8)" "$kind" 1 8
    drag "$kind 125 Hz medium (4/8)" "$kind" 4 8
    drag "$kind 125 Hz fast (12/8)" "$kind" 12 8
    drag "$kind 1000 Hz (1/1)" "$kind" 1 1
  done
done
