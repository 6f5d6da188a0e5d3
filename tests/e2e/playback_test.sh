#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A user's session: choose a file in the open dialog and watch it play; read and drive the player
# over MPRIS as the desktop does (state, position, volume, play/pause, seek, playerctl); drag the
# border and see the player rebuilt (the caption counts it) with the same file, position and
# volume, under the same bus name; drag the title bar and see nothing rebuilt; cancel the dialog
# and see nothing change; close.
source "$(dirname "$0")/lib.sh"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=120 \
  -f lavfi -i sine=frequency=440:duration=120 -c:v mpeg4 -g 5 -q:v 5 -c:a mp2 "$work/clip.mkv" \
  || fail "could not make the test video"
start_display
start_program

wait_for_window 1
geometry "$window"

# The player is on the bus from the start, with nothing loaded, and playerctl lists it.
wait_for 10 "the player on the bus" is_status Stopped
listed() { playerctl -l 2>/dev/null | grep -qx "$(playerctl_name)"; }
listed || fail "playerctl does not list $(playerctl_name): $(playerctl -l 2>&1)"

open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the file to open" opened
[ "$(status)" = Playing ] || fail "the player is $(status), not Playing"
wait_for 15 "the position to move" playing 1
# The picture shows in the player area.
picture() { awk -v b="$(brightness $((X + 100)) $((Y + 100)) 300 150)" 'BEGIN { exit !(b > 0.1) }'; }
wait_for 10 "the picture" picture
has_window_titled 1 || fail "choosing a file changed the caption"

# What is playing, as a desktop widget shows it.
name=$(playerctl_name)
url=$(playerctl -p "$name" metadata xesam:url) || fail "no metadata"
[ "$url" = "file://$work/clip.mkv" ] || fail "the item is $url"
length=$(playerctl -p "$name" metadata mpris:length | awk '{ print $NF }') || fail "no length"
awk -v l="$length" 'BEGIN { exit !(l > 119e6 && l < 121e6) }' || fail "the length is $length µs"

# Pause and play again from the desktop: the position holds, then moves on.
playerctl -p "$name" play-pause || fail "playerctl could not pause"
wait_for 10 "the pause" is_status Paused
paused_at=$(position) || fail "the player gave no position over MPRIS"
held() { awk -v p="$(position)" -v q="$paused_at" 'BEGIN { exit !(p - q < 0.1 && q - p < 0.1) }'; }
for _ in 1 2 3 4 5 6 7 8 9 10; do  # watched for about half a second
  held || fail "the position moved while paused: $paused_at, then $(position)"
  sleep 0.05
done
playerctl -p "$name" play-pause || fail "playerctl could not play"
wait_for 10 "playing again" is_status Playing
wait_for 10 "the position to move on" playing "$(awk -v p="$paused_at" 'BEGIN { print p + 0.5 }')"

# A seek over the bus moves the position 20 s on.
position=$(position) || fail "the player gave no position over MPRIS"
mpris_call Seek int64:20000000 || fail "the player refused the seek"
wait_for 10 "the seek over the bus" playing "$(awk -v p="$position" 'BEGIN { print p + 18 }')"

# Lower the volume with a click on the volume slider's groove, left of its handle: the bus sees it.
xdotool mousemove $((X + WIDTH - 74)) $((Y + HEIGHT - 12)) click 1
volume_lowered() { [ "$(volume)" -lt 100 ]; }
wait_for 10 "the volume to change" volume_lowered
# And the desktop sets it.
playerctl -p "$name" volume 0.35 || fail "playerctl could not set the volume"
volume_set() { [ "$(volume)" -eq 35 ]; }
wait_for 10 "the volume set over the bus" volume_set
volume=$(volume) || fail "the player gave no volume over MPRIS"
before=$(position) || fail "the player gave no position over MPRIS"

# A border drag: the frame's bottom edge, 60 pixels down. A monitor of the bus records whether
# the player's name leaves it meanwhile.
dbus-monitor --session "type='signal',sender='org.freedesktop.DBus',member='NameOwnerChanged',arg0='$player'" \
  >"$work/names.log" 2>&1 &
pids+=($!)
wait_for 10 "the bus monitor" grep -q NameLost "$work/names.log"
frame_extents "$window"
drag $((X + WIDTH / 2)) $((Y + HEIGHT + BOTTOM / 2)) $((X + WIDTH / 2)) $((Y + HEIGHT + BOTTOM / 2 + 60))
wait_for 10 "the caption 2 after the border drag" has_window_titled 2
window=$(window_titled 2)
geometry "$window"
[ "$HEIGHT" -gt 376 ] || fail "the window did not grow: $HEIGHT"
resumed() {
  opened && is_status Playing &&
    awk -v p="$(position)" -v b="$before" 'BEGIN { exit !(p >= b - 0.5 && p < b + 8) }'
}
wait_for 15 "playback at about the same position ($before) over the bus" resumed
[ "$(volume)" -eq "$volume" ] || fail "volume $(volume) after the rebuild, $volume before"
[ "$(playerctl -p "$name" metadata xesam:url)" = "$url" ] || fail "another item after the rebuild"
if grep -q "string \"$player\"" "$work/names.log"; then
  fail "the player's bus name left the bus during the rebuild: $(cat "$work/names.log")"
fi
# The new player answers the desktop.
playerctl -p "$name" play-pause || fail "playerctl could not pause the rebuilt player"
wait_for 10 "the rebuilt player to pause" is_status Paused
playerctl -p "$name" play-pause || fail "playerctl could not play the rebuilt player"
wait_for 10 "the rebuilt player to play" is_status Playing

# A title-bar drag moves the window and rebuilds nothing.
old_x=$X
drag $((X + WIDTH / 2)) $((Y - TOP / 2)) $((X + WIDTH / 2 + 50)) $((Y - TOP / 2 + 40))
moved() { geometry "$window"; [ "$X" -ne "$old_x" ]; }
wait_for 10 "the window to move" moved
# Seeking 30 s on proves the program handled everything queued before it.
position=$(position) || fail "the player gave no position over MPRIS"
xdotool mousemove $((X + 288 + 12)) $((Y + 20)) click 1
wait_for 10 "the seek" playing "$(awk -v p="$position" 'BEGIN { print p + 20 }')"
has_window_titled 2 || fail "the title-bar drag changed the caption"

# Cancelling the dialog changes nothing.
position=$(position) || fail "the player gave no position over MPRIS"
click_file_button "$X" "$Y"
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
position=$(position) || fail "the player gave no position over MPRIS"
xdotool mousemove $((X + 240 + 12)) $((Y + 20)) click 1  # back 15 s: handled after the resize
back() { awk -v p="$(position)" -v q="$position" 'BEGIN { exit !(p != "" && p < q - 10) }'; }
wait_for 10 "the seek back" back
has_window_titled 2 || fail "a resize without a gesture rebuilt the player"
before=$(position) || fail "the player gave no position over MPRIS"
drag $((X + WIDTH / 2)) $((Y - TOP / 2)) $((X + WIDTH / 2 - 40)) $((Y - TOP / 2 + 30))
wait_for 10 "the caption 3 after a move that followed the system resize" has_window_titled 3
window=$(window_titled 3)
wait_for 15 "playback at about the same position ($before)" resumed

close_and_expect_clean_exit "$window"
echo "playback: passed"
