#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The keys and gestures people expect of a player, on the real program: with the picture clicked,
# Space plays and pauses, Right/Left seek 5 s, Down/Up change the volume, M mutes; the wheel over
# the picture changes the volume; Tab reaches the bar; a double-click makes the player alone fill
# the screen and Esc brings it back, with the main window neither resized nor rebuilt. Read over
# MPRIS where it tells (state, position, volume), from the screen otherwise (mute, full screen).
source "$(dirname "$0")/lib.sh"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=120 \
  -f lavfi -i sine=frequency=440:duration=120 -c:v mpeg4 -g 5 -q:v 5 -c:a mp2 "$work/clip.mkv" ||
  fail "could not make the test video"
start_display
start_program
wait_for_main_window

open_file "$MX" "$MY" "$work/clip.mkv"
wait_for 15 "the file to open" opened
wait_for 15 "the position to move" playing 0.5

# The picture lies between the button panel (41 px) and the transport bar (about 30 px).
PX=$((MX + MW / 2)) PY=$((MY + 41 + (MH - 71) / 2))
# A click on the picture gives it the keys.
xdotool mousemove "$PX" "$PY" click 1

# Space pauses and plays.
xdotool key space
wait_for 5 "Space to pause" is_status Paused
xdotool key space
wait_for 5 "Space to play" is_status Playing
xdotool key space
wait_for 5 "Space to pause again" is_status Paused

# Right and Left seek 5 s (paused, so that the position stands still between looks).
near() {  # near SECONDS: the position is within half a second of it
  awk -v p="$(position)" -v want="$1" 'BEGIN { exit !(p != "" && p - want < 0.5 && want - p < 0.5) }'
}
start=$(position) || fail "no position over MPRIS"
xdotool key Right
wait_for 5 "Right to seek to $start + 5" near "$(awk -v p="$start" 'BEGIN { print p + 5 }')"
xdotool key Right
wait_for 5 "Right to seek to $start + 10" near "$(awk -v p="$start" 'BEGIN { print p + 10 }')"
xdotool key Left
wait_for 5 "Left to seek back to $start + 5" near "$(awk -v p="$start" 'BEGIN { print p + 5 }')"
is_status Paused || fail "seeking changed the state to $(status)"

# Down and Up change the volume by 5; so does the wheel over the picture.
volume_is() { [ "$(volume)" -eq "$1" ]; }
v=$(volume) || fail "no volume over MPRIS"
xdotool key Down
wait_for 5 "Down to lower the volume to $((v - 5))" volume_is $((v - 5))
xdotool key Down
wait_for 5 "Down to lower the volume to $((v - 10))" volume_is $((v - 10))
xdotool key Up
wait_for 5 "Up to raise the volume to $((v - 5))" volume_is $((v - 5))
xdotool mousemove "$PX" "$PY" click 5
wait_for 5 "the wheel to lower the volume to $((v - 10))" volume_is $((v - 10))
xdotool click 4
wait_for 5 "the wheel to raise the volume to $((v - 5))" volume_is $((v - 5))

# M mutes: MPRIS has no mute, so the bar's right end (mute button and volume) shows it. The
# player is paused, so nothing else at that end of the bar moves.
bar_end() { import -silent -window root -crop "130x24+$((MX + MW - 130))+$((MY + MH - 26))" +repage "$1"; }
differs() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | awk '{ print $1 }')" != 0 ]; }
bar_end "$work/unmuted.png"
xdotool key m
muted_look() { bar_end "$work/look.png" && differs "$work/unmuted.png" "$work/look.png"; }
wait_for 5 "M to show the mute" muted_look
cp "$work/look.png" "$work/muted.png"
[ "$(volume)" -eq $((v - 5)) ] || fail "muting changed the volume to $(volume)"
xdotool key m
unmuted_look() { bar_end "$work/look.png" && ! differs "$work/unmuted.png" "$work/look.png"; }
wait_for 5 "M again to show the sound back" unmuted_look

# Tab walks the bar from the picture: play/pause, stop, position, mute, volume. Space on the stop
# button stops; Left on the volume slider lowers the volume, where on the picture it would seek.
xdotool key Tab Tab space
wait_for 5 "Space on the stop button to stop" is_status Stopped
v=$(volume)
xdotool key Tab Tab Tab Left
wait_for 5 "Left on the volume slider to lower the volume" volume_is $((v - 5))
near 0 || fail "Left on the volume slider moved the position to $(position)"
# Back on the picture, Space plays.
xdotool mousemove "$PX" "$PY" click 1
xdotool key space
wait_for 5 "Space to play after the stop" is_status Playing

# Full screen: a double-click on the picture. The picture then fills the screen, also where the
# desktop showed beside the main window, and libmpv goes on drawing into it.
xdotool mousemove "$PX" "$PY" click --repeat 2 --delay 80 1
screen_filled() {
  awk -v b="$(brightness 0 0 150 700)" 'BEGIN { exit !(b > 0.2) }'
}
wait_for 10 "the picture to fill the screen" screen_filled
filled=$(xdotool getactivewindow)
geometry "$filled"
[ "$WIDTH" -eq 1024 ] && [ "$HEIGHT" -eq 768 ] || fail "the full-screen window is ${WIDTH}x$HEIGHT"
import -silent -window root -crop 1024x700+0+0 +repage "$work/frame1.png"
moving() {
  import -silent -window root -crop 1024x700+0+0 +repage "$work/frame2.png" &&
    differs "$work/frame1.png" "$work/frame2.png"
}
wait_for 5 "the picture to move in full screen" moving
# The keys work there too.
xdotool key space
wait_for 5 "Space to pause in full screen" is_status Paused
xdotool key space
wait_for 5 "Space to play in full screen" is_status Playing
# Esc leaves it: the desktop shows again, the picture is back in the main window.
xdotool key Escape
screen_back() { awk -v b="$(brightness 0 0 150 700)" 'BEGIN { exit !(b < 0.02) }'; }
wait_for 10 "full screen to end" screen_back
picture_back() {
  awk -v b="$(brightness $((PX - 100)) $((PY - 60)) 200 120)" 'BEGIN { exit !(b > 0.1) }'
}
wait_for 10 "the picture back in the main window" picture_back
# A second double-click goes there and back again.
xdotool mousemove "$PX" "$PY" click --repeat 2 --delay 80 1
wait_for 10 "the picture to fill the screen again" screen_filled
xdotool mousemove 500 400 click --repeat 2 --delay 80 1
wait_for 10 "the double-click to end full screen" screen_back
wait_for 10 "the picture back in the main window again" picture_back

# None of it resized or rebuilt the main window.
has_window_titled 1 || fail "the caption changed: the player was rebuilt"
geometry "$main"
[ "$X $Y $WIDTH $HEIGHT" = "$MX $MY $MW $MH" ] ||
  fail "the main window moved or changed size: $X $Y $WIDTH $HEIGHT, was $MX $MY $MW $MH"
is_status Playing || fail "the player is $(status) after full screen"
close_and_expect_clean_exit "$main"
echo "keys: passed"
