#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screen is kept on exactly while a picture plays: against a stand-in screen saver on the
# test's own session bus, which writes every Inhibit and UnInhibit it receives.
source "$(dirname "$0")/lib.sh"
: "${KBX_SCREENSAVER:?the path of the stand-in screen saver}"

ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=60 -c:v mpeg4 \
  -q:v 5 "$work/clip.mkv" || fail "could not make the clip"
ffmpeg -nostdin -v error -f lavfi -i sine=frequency=440:duration=60 "$work/sound.wav" ||
  fail "could not make the sound"

calls="$work/screensaver.log"
start_display
start_bus
"$KBX_SCREENSAVER" "$calls" >"$work/screensaver.out" 2>&1 &
pids+=($!)
wait_for 10 "the stand-in screen saver" grep -q '^ready$' "$calls"

count() { grep -c "^$1 " "$calls" || true; }
# The inhibits held now; fails the test on a second one held at once or an unknown cookie.
held() {
  awk '/^inhibit / { n++; if (n > 1) { print "two"; exit } }
       /^uninhibit / { n-- }
       /^uninhibit-unknown / { print "unknown"; exit }
       END { print n + 0 }' "$calls"
}
holds() {
  local now
  now=$(held)
  [[ $now =~ ^[0-9]+$ ]] || fail "the screen saver saw $now inhibit(s): $(cat "$calls")"
  [ "$now" -eq "$1" ]
}
# True once `count` of KIND is $2.
counted() { [ "$(count "$1")" -eq "$2" ]; }

start_program
wait_for_window 1
geometry "$window"

open_file "$X" "$Y" "$work/sound.wav"
wait_for 15 "the sound to play" playing 0.5
holds 0 || fail "a sound alone holds off the screen saver: $(cat "$calls")"

open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the clip to play" plays_after none
wait_for 10 "an inhibit while the clip plays" holds 1
grep -q "^inhibit 1 Kestrelbox|" "$calls" || fail "the inhibit names another application: $(cat "$calls")"

mpris_call Pause
wait_for 10 "the inhibit to go at pause" holds 0
mpris_call Play
wait_for 10 "an inhibit again at play" holds 1

inhibits=$(count inhibit)
rebuild
wait_for 10 "the rebuilt player to play" is_status Playing
wait_for 10 "the clip to go on after the rebuild" playing 1
holds 1 || fail "the rebuild left $(held) inhibit(s)"
[ "$(count inhibit)" -eq "$inhibits" ] ||
  fail "the rebuild gave the inhibit back and took another: $(cat "$calls")"

mpris_call Stop
wait_for 10 "the inhibit to go at stop" holds 0
mpris_call Play
wait_for 10 "an inhibit again after stop" holds 1

close_and_expect_clean_exit "$window"
holds 0 || fail "the program ended holding an inhibit: $(cat "$calls")"
echo "PASS: the screen saver was held off exactly while the clip played"
