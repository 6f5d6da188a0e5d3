# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the soaks (sourced after tests/e2e/lib.sh): the program's memory and the verdict of
# a soak.
#
# A soak takes one sample of private memory (RssAnon) after each step. It holds when, after the
# steps, with a file playing, the level of RssAnon is within KBX_SOAK_LIMIT_KIB (default 5120) of
# the level after the warm-up, and when the median of the last 25 samples is within
# KBX_SOAK_DRIFT_KIB (default 2048) of the median of the first 25: a leak of a few hundred KiB a
# step shows there even in a short run, while a single sample's noise does not. The level at the
# end is also held against the level with the first file playing, in the fresh process: within
# KBX_SOAK_OVER_FIRST_KIB (default 24576). Over fifty files opened on two cores, a heap that
# returns what it freed ends 10-19 MiB above it, one that keeps it 26-30 MiB above. A level is
# the median of nine readings a quarter of a second apart: one reading swings by several MiB
# with where the file is between a trim of the heap and the decoder's next frames. The levels
# after the warm-up and at the end are each the median of three, one file (or rebuild) apart:
# from one file to the next the level lands up to 6 MiB apart on two cores.

# soak_arguments N WARMUP EVERY "$@": sets steps, warmup and every from the script's arguments,
# else from the defaults given.
soak_arguments() { steps=${4:-$1} warmup=${5:-$2} every=${6:-$3}; }
# one_second_clip PATH: a clip of one second with a picture and a sound.
one_second_clip() {
  ffmpeg -nostdin -v error -f lavfi -i testsrc=size=640x480:rate=30:duration=1 \
    -f lavfi -i sine=frequency=440:duration=1 -c:v mpeg4 -q:v 5 -c:a mp2 "$1" ||
    fail "could not make $1"
}

rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$program/status"; }
rss_anon_kib() { awk '/^RssAnon/ { print $2 }' "/proc/$program/status"; }
threads() { awk '/^Threads/ { print $2 }' "/proc/$program/status"; }
open_files() { ls "/proc/$program/fd" | wc -l; }

samples=()
# soak_sample STEP EVERY: records RssAnon; prints the figures every EVERY steps.
soak_sample() {
  samples+=("$(rss_anon_kib)")
  if (($1 % $2 == 0)); then
    printf 'after %5d: RssAnon %8d KiB (%+d), RSS %8d KiB, files %d, threads %d\n' "$1" \
      "${samples[-1]}" $((samples[-1] - anon0)) "$(rss_kib)" "$(open_files)" "$(threads)"
  fi
}
# run_soak STEP SETTLE WHAT: runs SETTLE (which leaves a file playing) for the first file's level,
# `STEP NUMBER` for the warm-up, then the baseline after SETTLE, the soak's steps with a sample
# after each, and the verdict on WHAT after SETTLE again: the baseline and the verdict see the
# program in the same state. Exits non-zero when the soak does not hold.
run_soak() {
  local i
  "$2"
  first_level=$(rss_anon_level)
  for ((i = 0; i < warmup; i++)); do "$1" "$i"; done
  soak_begin "$2"
  for ((i = 1; i <= steps; i++)); do
    "$1" "$i"
    soak_sample "$i" "$every"
  done
  soak_verdict "$3" "$2"
}
# settled_level SETTLE: sets level to the median of the levels after each of three runs of SETTLE
# (in this shell: SETTLE may count rebuilds). Within one playing file the level holds still, but
# from one file opened to the next it lands a few MiB apart, as the heap happens to lie.
settled_level() {
  local levels=() k
  for k in 1 2 3; do
    "$1"
    levels+=("$(rss_anon_level)")
  done
  level=$(median_of "${levels[@]}")
}
# rss_anon_level: the median of nine readings of RssAnon, 250 ms apart.
rss_anon_level() {
  local readings=() i
  for ((i = 0; i < 9; i++)); do
    readings+=("$(rss_anon_kib)")
    ((i < 8)) && sleep 0.25
  done
  median_of "${readings[@]}"
}
soak_begin() {  # soak_begin SETTLE
  settled_level "$1"
  anon0=$level files0=$(open_files) threads0=$(threads) soak_start=$SECONDS
  printf 'after warm-up: RssAnon %d KiB, RSS %d KiB, files %d, threads %d\n' "$anon0" \
    "$(rss_kib)" "$files0" "$threads0"
}
median_of() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
soak_verdict() {  # soak_verdict WHAT SETTLE
  local what=$1 limit=${KBX_SOAK_LIMIT_KIB:-5120} drift_limit=${KBX_SOAK_DRIFT_KIB:-2048}
  local over_first=${KBX_SOAK_OVER_FIRST_KIB:-24576}
  local anon1 n=${#samples[@]} first last drift=0 failed=0
  settled_level "$2"
  anon1=$level
  printf '%s: %d after warm-up (%d s)\n' "$what" "$n" $((SECONDS - soak_start))
  printf 'RssAnon  %8d KiB -> %8d KiB  (%+d KiB), playing\n' "$anon0" "$anon1" $((anon1 - anon0))
  printf 'RssAnon  %8d KiB with the first file  (%+d KiB at the end)\n' "$first_level" \
    $((anon1 - first_level))
  printf 'files    %8d     -> %8d\n' "$files0" "$(open_files)"
  printf 'threads  %8d     -> %8d\n' "$threads0" "$(threads)"
  if ((n >= 50)); then
    first=$(median_of "${samples[@]:0:25}")
    last=$(median_of "${samples[@]:n-25}")
    drift=$((last - first))
    printf 'RssAnon median of the first 25 %d KiB, of the last 25 %d KiB (%+d KiB)\n' "$first" "$last" "$drift"
  fi
  if ((anon1 - anon0 > limit)); then
    echo "FAIL: RssAnon grew by $((anon1 - anon0)) KiB, more than $limit KiB" >&2
    failed=1
  fi
  if ((anon1 - first_level > over_first)); then
    echo "FAIL: RssAnon is $((anon1 - first_level)) KiB above the first file's, more than" \
      "$over_first KiB: the heap keeps what it freed" >&2
    failed=1
  fi
  if ((drift > drift_limit)); then
    echo "FAIL: RssAnon drifted by $drift KiB over the soak, more than $drift_limit KiB" >&2
    failed=1
  fi
  return $failed
}
