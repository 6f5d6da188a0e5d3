#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The screen is kept on exactly while a picture plays: against a stand-in screen saver on the
# test's own session bus, which writes every Inhibit and UnInhibit it receives. Then, in one more
# run, the other idle services a desktop may offer instead, none at all, a first call that fails,
# and a pause while the Inhibit is still out.
source "$(dirname "$0")/lib.sh"
: "${KBX_SCREENSAVER:?the path of the stand-in screen saver}"

ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=60 -c:v mpeg4 \
  -q:v 5 "$work/clip.mkv" || fail "could not make the clip"
ffmpeg -nostdin -v error -f lavfi -i sine=frequency=440:duration=60 "$work/sound.wav" ||
  fail "could not make the sound"

stop_standin() {
  kill "$standin"
  wait "$standin" 2>/dev/null || true
}

start_display
start_bus
start_standin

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
stop_standin

# No idle service on the bus: the clip plays, and nothing is said about it.
start_program
wait_for_window 1
geometry "$window"
open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the clip to play with no idle service" plays_after none
mpris_call Pause
wait_for 10 "the pause" is_status Paused

# The first service that is there takes the inhibit, found at the next hold: the screen saver's
# name before power management's, power management's before the session manager's, which is
# asked to keep the session from going idle (flag 8).
while read -r services taker extra; do
  start_standin --own="$services"
  mpris_call Play
  wait_for 10 "an inhibit from $services" holds 1
  grep -q "^inhibit 1 Kestrelbox|Playing a video${extra:+ $extra} via $taker\$" "$calls" ||
    fail "with $services the inhibit was not $taker's: $(cat "$calls")"
  mpris_call Pause
  wait_for 10 "the inhibit to go at pause, with $services" holds 0
  grep -q "^uninhibit 1 via $taker\$" "$calls" || fail "released elsewhere: $(cat "$calls")"
  stop_standin
done <<'SERVICES'
gnome org.gnome.SessionManager  window 0 flags 8
powermanagement,gnome org.freedesktop.PowerManagement.Inhibit
screensaver,powermanagement,gnome org.freedesktop.ScreenSaver
SERVICES

# A first call that fails (the service not up yet): the next hold holds the screen.
start_standin --fail-first
mpris_call Play
wait_for 10 "the first Inhibit to be refused" grep -q '^refused ' "$calls"
holds 0 || fail "a refused Inhibit counts as held: $(cat "$calls")"
mpris_call Pause
wait_for 10 "the pause" is_status Paused
mpris_call Play
wait_for 10 "an inhibit at the hold after the refusal" holds 1
mpris_call Pause
wait_for 10 "the inhibit to go at pause" holds 0
stop_standin

# A pause while the Inhibit is still out: the cookie goes back as soon as it comes, with nothing
# else happening.
start_standin --slow-first=1500
mpris_call Play
wait_for 10 "the Inhibit to arrive" grep -q '^asked ' "$calls"
mpris_call Pause
answered_and_released() { counted inhibit 1 && counted uninhibit 1 && holds 0; }
wait_for 10 "the late cookie to be given back" answered_and_released
is_status Paused || fail "the player is $(status), not Paused"

close_and_expect_clean_exit "$window"
holds 0 || fail "the program ended holding an inhibit: $(cat "$calls")"
if grep -qiE 'dbus|d-bus|inhibit|screen ?saver|ServiceUnknown' "$work/program.log"; then
  fail "the program spoke of the idle services: $(cat "$work/program.log")"
fi
echo "PASS: the screen saver was held off exactly while the clip played"
