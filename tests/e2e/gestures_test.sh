#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Gestures under openbox beyond a plain drag. A resize through the window manager's keyboard
# command (_NET_WM_MOVERESIZE, size by the keyboard: arrows, then Return) rebuilds the player once,
# after Return. A border drag during which a second button is pressed and released rebuilds it
# once, at the release of the last button.
source "$(dirname "$0")/lib.sh"
: "${KBX_WM_MOVERESIZE:?the path of the move-resize client}"
start_display
start_program
wait_for_window 1
geometry "$window"

# Keyboard resize. Openbox grabs the keyboard once it has the message: until then an arrow goes
# to the program, and under the grab the first arrow picks the edge that the next ones move.
xdotool windowactivate --sync "$window" || fail "could not activate the window"
"$KBX_WM_MOVERESIZE" "$window" 9 || fail "could not ask for a keyboard resize"
width=$WIDTH height=$HEIGHT
wider() { xdotool key Right && geometry "$window" && [ "$WIDTH" -gt "$width" ]; }
wait_for 10 "the keyboard resize to widen the window" wider
taller() { xdotool key Down && geometry "$window" && [ "$HEIGHT" -gt "$height" ]; }
wait_for 10 "the keyboard resize to heighten the window" taller
has_window_titled 1 || fail "the keyboard resize rebuilt before Return"
xdotool key Return
wait_for 10 "the caption 2 after Return" has_window_titled 2
window=$(window_titled 2)
geometry "$window"
height=$HEIGHT

# A border drag with a right click midway: the gesture goes on while the first button is held.
frame_extents "$window"
x=$((X + WIDTH / 2)) y=$((Y + HEIGHT + BOTTOM / 2))
xdotool mousemove "$x" "$y" mousedown 1
for i in 1 2 3 4 5; do xdotool mousemove "$x" $((y + 6 * i)); done
xdotool mousedown 3
xdotool mousemove "$x" $((y + 33))
xdotool mouseup 3
for i in 6 7 8 9 10; do xdotool mousemove "$x" $((y + 6 * i)); done
has_window_titled 2 || fail "the release of the second button ended the gesture"
xdotool mouseup 1
wait_for 10 "the caption 3 after the last release" has_window_titled 3
window=$(window_titled 3)
geometry "$window"
[ "$HEIGHT" -ge $((height + 55)) ] || fail "the drag did not go on past the second button: $HEIGHT"

# The information dialog opens after everything before it was handled: one rebuild per gesture.
main=$window
xdotool mousemove $((X + 160)) $((Y + 20)) click 1
dialog="Kestrelbox Ver\..* - InfoForm"
wait_for_window "$dialog"
has_window_titled 3 ||
  fail "more than one rebuild per gesture: $(xdotool search --pid "$program" --name . getwindowname %@)"
xdotool windowactivate --sync "$window" key Shift_L
dialog_closed() { ! has_window_titled "$dialog"; }
wait_for 10 "the dialog to close" dialog_closed

close_and_expect_clean_exit "$main"
echo "gestures: passed"
