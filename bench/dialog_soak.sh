#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Dialog soak: opens and closes the information dialog N times on the real program (Xvfb +
# openbox, driven like a user: a click on the version button, Shift to close), each opening held
# long enough for its figures to refresh (they do every 500 ms). Prints the program's RSS and its
# X resources (xrestop, every X connection of the process) after a warm-up and after the soak.
#
# Usage: KESTRELBOX=build/app/Kestrelbox bench/dialog_soak.sh [N=500] [WARMUP=10]
#   KBX_SOAK_HOLD      seconds each opening stays open (default 0.6)
#   KBX_SOAK_RSS_KIB   allowed RSS growth in KiB (default 5120; not applied to an ASan build,
#                      whose allocator keeps freed memory in quarantine)
# Under AddressSanitizer: KESTRELBOX=build-asan/app/Kestrelbox bench/dialog_soak.sh 500
#   the program ends through its close box, so that LeakSanitizer runs; any report fails the soak.
# Exits non-zero when an opening or closing does not happen, RSS grows past the limit, an X
# resource count grows, or the sanitizers report anything.
source "$(dirname "$0")/../tests/e2e/lib.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
openings=${1:-500}
warmup=${2:-10}
hold=${KBX_SOAK_HOLD:-0.6}
rss_limit=${KBX_SOAK_RSS_KIB:-5120}
asan=false
[[ $(ldd "$KESTRELBOX") == *libasan* ]] && asan=true
export ASAN_OPTIONS="log_path=$work/asan:detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="log_path=$work/ubsan:print_stacktrace=1"

start_display
start_program
wait_for_main_window

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$program/status"; }
# The program's X resources, summed over its connections: name=count pairs on one line.
x_resources() {
  xrestop -b -m 1 | awk -v pid="$program" '
    /^[0-9]+ - / { mine = ($0 ~ "PID: *" pid " "); next }
    mine && /:/ {
      split($0, kv, ":")
      name = kv[1]; gsub(/^[ \t]+|[ \t]+$/, "", name); gsub(/ /, "_", name)
      value = kv[2]; gsub(/[^0-9]/, "", value)
      if (name != "res_base" && name != "res_mask") sum[name] += value
    }
    END { for (n in sum) printf "%s=%d ", n, sum[n]; print "" }'
}
dialog_shown() {
  dialog=$(xdotool search --all --onlyvisible --pid "$program" --name 'InfoForm$' | head -1)
  [ -n "$dialog" ] && managed "$dialog"
}
dialog_gone() { [ -z "$(xdotool search --all --onlyvisible --pid "$program" --name 'InfoForm$')" ]; }
one_opening() {
  xdotool mousemove $((MX + 160)) $((MY + 20)) click 1
  wait_for 20 "the dialog to open" dialog_shown
  sleep "$hold"  # its figures refresh meanwhile
  xdotool windowactivate --sync "$dialog" key Shift_L
  wait_for 20 "the dialog to close" dialog_gone
}

for ((i = 0; i < warmup; i++)); do one_opening; done
rss0=$(rss)
x0=$(x_resources)
start=$SECONDS
for ((i = 1; i <= openings; i++)); do
  one_opening
  ((i % 50 == 0)) && echo "  $i openings, RSS $(rss) KiB"
done
rss1=$(rss)
x1=$(x_resources)
printf 'openings  %d after %d warm-up (%d s)\n' "$openings" "$warmup" $((SECONDS - start))
printf 'RSS       %d KiB -> %d KiB (%+d KiB)\n' "$rss0" "$rss1" $((rss1 - rss0))
echo "X before  $x0"
echo "X after   $x1"

failed=0
if ! $asan && ((rss1 - rss0 > rss_limit)); then
  echo "FAIL: RSS grew by $((rss1 - rss0)) KiB, more than $rss_limit KiB" >&2
  failed=1
fi
# Every resource count back where it was; bytes may differ with what is drawn.
for pair in $x1; do
  name=${pair%%=*} after=${pair#*=}
  [[ $name == *bytes ]] && continue
  before=$(tr ' ' '\n' <<<"$x0" | sed -n "s/^$name=//p")
  if [ "$after" -gt "${before:-0}" ]; then
    echo "FAIL: X $name grew from ${before:-0} to $after" >&2
    failed=1
  fi
done
close_and_expect_clean_exit "$main"
if compgen -G "$work/asan*" >/dev/null || compgen -G "$work/ubsan*" >/dev/null; then
  cat "$work"/asan* "$work"/ubsan* 2>/dev/null | head -100 >&2
  echo "FAIL: the sanitizers reported" >&2
  failed=1
fi
exit $failed
