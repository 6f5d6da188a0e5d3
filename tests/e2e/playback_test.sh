#!/usr/bin/env bash
# A user's session: choose a file in the open dialog and watch it play; drag the border and see
# the player rebuilt (the caption counts it) with the same file, position and volume; drag the
# title bar and see nothing rebuilt; cancel the dialog and see nothing change; close.
source "$(dirname "$0")/lib.sh"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=120 \
  -f lavfi -i sine=frequency=440:duration=120 -c:v mpeg4 -g 5 -q:v 5 -c:a mp2 "$work/clip.mkv" \
  || fail "could not make the test video"
start_display
start_program

wait_for_window 1
geometry "$window"

open_dialog() {
  xdotool mousemove $((X + 56)) $((Y + 20)) click 1
  wait_for 10 "the open dialog" has_window_titled Open
}
open_dialog
xdotool type --delay 2 "$work/clip.mkv"
xdotool key Return
wait_for 15 "the file to play" sh -c "grep -q '^loaded=1' '$work/status'"
playing() { awk -v p="$(status position)" -v min="$1" 'BEGIN { exit !(p > min) }'; }
wait_for 15 "the position to move" playing 1
# The picture shows in the player area.
picture() { awk -v b="$(brightness $((X + 100)) $((Y + 100)) 300 150)" 'BEGIN { exit !(b > 0.1) }'; }
wait_for 10 "the picture" picture
has_window_titled 1 || fail "choosing a file changed the caption"

# Lower the volume with a click on the volume slider's groove, left of its handle.
xdotool mousemove $((X + WIDTH - 74)) $((Y + HEIGHT - 12)) click 1
volume_lowered() { [ "$(status volume)" -lt 100 ]; }
wait_for 10 "the volume to change" volume_lowered
volume=$(status volume)
before=$(status position)

# A border drag: the frame's bottom edge, 60 pixels down.
frame_extents "$window"
drag $((X + WIDTH / 2)) $((Y + HEIGHT + BOTTOM / 2)) $((X + WIDTH / 2)) $((Y + HEIGHT + BOTTOM / 2 + 60))
wait_for 10 "the caption 2 after the border drag" has_window_titled 2
window=$(window_titled 2)
geometry "$window"
[ "$HEIGHT" -gt 376 ] || fail "the window did not grow: $HEIGHT"
resumed() {
  grep -q '^loaded=1' "$work/status" &&
    awk -v p="$(status position)" -v b="$before" 'BEGIN { exit !(p >= b - 0.5 && p < b + 8) }'
}
wait_for 15 "playback at about the same position ($before)" resumed
[ "$(status volume)" -eq "$volume" ] || fail "volume $(status volume) after the rebuild, $volume before"

# A title-bar drag moves the window and rebuilds nothing.
old_x=$X
drag $((X + WIDTH / 2)) $((Y - TOP / 2)) $((X + WIDTH / 2 + 50)) $((Y - TOP / 2 + 40))
moved() { geometry "$window"; [ "$X" -ne "$old_x" ]; }
wait_for 10 "the window to move" moved
# Seeking 30 s on proves the program handled everything queued before it.
position=$(status position)
xdotool mousemove $((X + 288 + 12)) $((Y + 20)) click 1
wait_for 10 "the seek" playing "$(awk -v p="$position" 'BEGIN { print p + 20 }')"
has_window_titled 2 || fail "the title-bar drag changed the caption"

# Cancelling the dialog changes nothing.
position=$(status position)
open_dialog
xdotool key Escape
dialog_closed() { ! has_window_titled Open; }
wait_for 10 "the dialog to close" dialog_closed
wait_for 10 "playback to go on" playing "$position"
has_window_titled 2 || fail "cancelling the dialog changed the caption"

# A resize made by the system is no gesture: nothing is rebuilt until the next gesture ends,
# even one that only moves the window.
xdotool windowsize "$window" 560 420
resized() { geometry "$window"; [ "$WIDTH" -eq 560 ]; }
wait_for 10 "the system resize" resized
position=$(status position)
xdotool mousemove $((X + 240 + 12)) $((Y + 20)) click 1  # back 15 s: handled after the resize
back() { awk -v p="$(status position)" -v q="$position" 'BEGIN { exit !(p < q - 10) }'; }
wait_for 10 "the seek back" back
has_window_titled 2 || fail "a resize without a gesture rebuilt the player"
before=$(status position)
drag $((X + WIDTH / 2)) $((Y - TOP / 2)) $((X + WIDTH / 2 - 40)) $((Y - TOP / 2 + 30))
wait_for 10 "the caption 3 after a move that followed the system resize" has_window_titled 3
window=$(window_titled 3)
wait_for 15 "playback at about the same position ($before)" resumed

close_and_expect_clean_exit "$window"
echo "playback: passed"
