#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kestrelbox starts, shows its main window with the button bar over a black area, puts its player
# on the session bus (MPRIS) with nothing loaded, and quits cleanly when the window is closed.
# With no session bus at all it starts just the same, and says nothing about the bus.
source "$(dirname "$0")/lib.sh"
start_display
start_program

wait_for_window 1
geometry "$window"
[ "$WIDTH" -eq 502 ] && [ "$HEIGHT" -eq 376 ] || fail "client area is ${WIDTH}x$HEIGHT, not 502x376"

# The button bar is light (button face), the player area below it black.
bar=$(brightness "$X" $((Y + 2)) "$WIDTH" 4)
area=$(brightness $((X + 20)) $((Y + 60)) 200 200)
awk -v b="$bar" 'BEGIN { exit !(b > 0.8) }' || fail "the button bar is not light: $bar"
awk -v a="$area" 'BEGIN { exit !(a < 0.1) }' || fail "the player area is not black: $area"
# The file button carries its Japanese caption: dark text pixels on the light button.
text=$(brightness $((X + 16)) $((Y + 14)) 80 14)
awk -v t="$text" 'BEGIN { exit !(t < 0.85) }' || fail "no caption drawn on the file button: $text"
# Each seek button draws a symbol.
for left in 216 240 264 288; do
  symbol=$(brightness $((X + left + 6)) $((Y + 14)) 13 13)
  awk -v s="$symbol" 'BEGIN { exit !(s < 0.85) }' || fail "no symbol on the seek button at $left"
done

# The player on the bus: named after the program and its PID, nothing loaded.
wait_for 10 "the player on the bus" is_status Stopped
expect_property() {
  local interface=$1 property=$2 expected=$3 value
  value=$(mpris "$interface" "$property") || fail "no $property over MPRIS"
  [ "$value" = "$expected" ] || fail "$property is $value, not $expected"
}
expect_property org.mpris.MediaPlayer2 Identity Kestrelbox
expect_property org.mpris.MediaPlayer2 DesktopEntry kestrelbox
expect_property org.mpris.MediaPlayer2.Player CanSeek false
expect_property org.mpris.MediaPlayer2.Player CanControl true
[ "$(position)" = 0.000 ] || fail "the position is $(position) with nothing loaded"
playerctl -l 2>/dev/null | grep -qx "kestrelbox.instance$program" ||
  fail "playerctl does not list the player: $(playerctl -l 2>&1)"

close_and_expect_clean_exit "$window"

# No session bus: the same window, and not a word about the bus.
start_program --no-bus
wait_for_window 1
close_and_expect_clean_exit "$window"
if grep -qi 'dbus\|d-bus' "$work/program.log"; then
  fail "the program spoke of the bus: $(cat "$work/program.log")"
fi
echo "startup: passed"
