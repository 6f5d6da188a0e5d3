#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The control's menu under openbox: a file with two audio and two subtitle tracks; the second of
# each chosen from the menu by a right-click on the picture and the menu's keys, as libmpv then
# plays them (the player's log); the choice kept across a border-drag rebuild that hands the file
# over; subtitles turned off from the keyboard's Menu key.
source "$(dirname "$0")/lib.sh"
for lang in en ja; do
  printf '1\n00:00:00,000 --> 00:01:00,000\nSubtitle %s\n' "$lang" >"$work/$lang.srt"
done
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=60 \
  -f lavfi -i sine=frequency=440:duration=60 -f lavfi -i sine=frequency=880:duration=60 \
  -i "$work/en.srt" -i "$work/ja.srt" -map 0:v -map 1:a -map 2:a -map 3:s -map 4:s \
  -c:v mpeg4 -g 5 -q:v 5 -c:a mp2 -c:s srt -metadata:s:a:0 language=eng \
  -metadata:s:a:1 language=ger -metadata:s:s:0 language=eng -metadata:s:s:1 language=jpn \
  "$work/tracks.mkv" || fail "could not make the test video"
start_display
export QT_LOGGING_RULES="kestrelbox.player.info=true"
start_program
wait_for_window 1
geometry "$window"
# libmpv loads while the open dialog is up, not after the file is chosen.
click_file_button "$X" "$Y"
wait_for 10 "libmpv loaded ahead of the first file" grep -q "libmpv loaded in .* ahead of the first file" "$work/program.log"
choose_in_open_dialog "$work/tracks.mkv"
wait_for 15 "the file to open" opened
wait_for 15 "the position to move" playing 0.5

# The track libmpv last said it plays: last_track audio|subtitle.
last_track() { grep -o "$1 track: .*" "$work/program.log" | tail -1 | sed 's/.*: //'; }
is_track() { [ "$(last_track "$1")" = "$2" ]; }
wait_for 10 "the first audio track" is_track audio 1
menu() { xdotool search --onlyvisible --pid "$program" --class . 2>/dev/null | wc -l; }
choose() {  # choose KEY...: right-click on the picture, then the menu's keys
  local windows
  windows=$(menu)
  geometry "$window"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 150)) click 3
  more_windows() { [ "$(menu)" -gt "$windows" ]; }
  wait_for 10 "the menu" more_windows
  xdotool key "$@"
}
choose a 2
wait_for 10 "the second audio track" is_track audio 2
choose s 2
wait_for 10 "the second subtitle track" is_track subtitle 2

# A rebuild hands the file over with its tracks.
before=$(grep -c "track: " "$work/program.log")
rebuild
wait_for 15 "playing on after the rebuild" is_status Playing
told_again() { [ "$(grep -c "track: " "$work/program.log")" -gt "$before" ]; }
wait_for 10 "the rebuilt player to hear the tracks" told_again
is_track audio 2 || fail "audio track $(last_track audio) after the rebuild"
is_track subtitle 2 || fail "subtitle track $(last_track subtitle) after the rebuild"
grep -q "with its file open" "$work/program.log" || fail "the rebuild did not hand the file over"

# The Menu key on the focused picture opens the menu too: subtitles off.
geometry "$window"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 150)) click 1  # the picture takes the keys
windows=$(menu)
xdotool key Menu
more_windows() { [ "$(menu)" -gt "$windows" ]; }
wait_for 10 "the menu from the Menu key" more_windows
xdotool key s o
wait_for 10 "the subtitles off" is_track subtitle no

close_and_expect_clean_exit "$window"
echo "tracks: passed"
