#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Bad input, chosen in the open dialog as a user can choose it. Each item of a corpus made here
# shows what a user should see: a file that cannot be played shows its reason over the picture
# (read from the screen) with the player stopped and no position (read over MPRIS); a file cut
# short plays what it holds, then says so; sound plays; an image stays as a still; odd names play
# under their own name; a pipe fed by a writer plays as a stream. After each, the next good file
# plays, and the program answers throughout.
# The dialog itself refuses a missing name and a folder. A rebuild while a bad file is current
# shows the same reason again, and a file deleted after it was chosen is reported at the rebuild.
source "$(dirname "$0")/lib.sh"
c="$work/corpus"
mkdir -p "$c/nl"
make_clip() {  # make_clip SECONDS FILE
  ffmpeg -nostdin -v error -f lavfi -i "testsrc=size=320x240:rate=25:duration=$1" \
    -f lavfi -i "sine=frequency=440:duration=$1" -c:v mpeg4 -g 5 -q:v 5 -c:a mp2 "$2" ||
    fail "could not make $2"
}
make_clip 60 "$c/clip.mkv"
make_clip 8 "$c/short.mkv"
: >"$c/empty.mkv"
printf 'Not a film.\n/etc/hostname\n' >"$c/notes.txt"
head -c 200 "$c/short.mkv" >"$c/cut at 200 bytes.mkv"
head -c 4000 "$c/short.mkv" >"$c/cut at 4000 bytes.mkv"
head -c $(($(stat -c %s "$c/short.mkv") / 2)) "$c/short.mkv" >"$c/cut at half.mkv"
for ext in wav mp3; do
  ffmpeg -nostdin -v error -f lavfi -i sine=frequency=440:duration=4 "$c/tone.$ext" ||
    fail "could not make tone.$ext"
done
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240 -frames:v 1 "$c/still.png" ||
  fail "could not make still.png"
mkdir "$c/folder.mkv"
long=$(printf 'L%.0s' {1..251}).mkv  # 255 bytes, the longest name a file can have
# Qt's dialog reads double quotes as its list of several names, so a name with them cannot be
# chosen there at all; the player's own tests open such names.
for name in "it's 'quoted'.mkv" "-dash.mkv" "$long" "nl/line
break.mkv"; do
  cp "$c/clip.mkv" "$c/$name"
done

start_display
start_program
wait_for_window 1
main=$window
measure() {  # the main window's client: MX MY MW MH
  geometry "$main"
  MX=$X MY=$Y MW=$WIDTH MH=$HEIGHT
}
measure

# Clicks the dialog's Cancel button (bottom right) until the dialog goes: the first click may only
# close the name completion's list, as a click outside a list does.
cancel_dialog() {
  geometry "$(window_titled Open)"
  cancel_at="$((X + WIDTH - 50)) $((Y + HEIGHT - 22))"
  wait_for 10 "the dialog to close" cancelled
}
cancelled() {
  open_dialog_gone && return
  xdotool mousemove $cancel_at click 1
  return 1
}
choose() { open_file "$MX" "$MY" "$1"; }  # choose PATH through the file button and the dialog
# The picture area: below the button panel (41 px), above the transport bar (about 30 px).
picture_crop() {
  import -silent -window root -crop "$((MW - 20))x$((MH - 91))+$((MX + 10))+$((MY + 51))" +repage "$1"
}
picture_mean() { brightness $((MX + 10)) $((MY + 51)) $((MW - 20)) $((MH - 91)); }
# White text on black: a little light, far less than a picture.
message_shown() { awk -v b="$(picture_mean)" 'BEGIN { exit !(b > 0.002 && b < 0.08) }'; }
dark() { awk -v b="$(picture_mean)" 'BEGIN { exit !(b < 0.002) }'; }
lit() { awk -v b="$(picture_mean)" 'BEGIN { exit !(b > 0.15) }'; }
alive() { kill -0 "$program" 2>/dev/null && status >/dev/null; }
# Not played: stopped, no position, the reason over the picture.
refused() { is_status Stopped && [ "$(mpris CanSeek)" = false ] && near_zero && message_shown; }
# Ended with its reason shown: stopped at its start, ready to play again.
ended_with_reason() { is_status Stopped && near_zero && message_shown; }
near_zero() { awk -v p="$(position)" 'BEGIN { exit !(p != "" && p < 0.01) }'; }
# The item playing, under its own name (the address decoded back to the path).
current_path() {
  python3 -c 'import sys, urllib.parse as u; print(u.unquote(u.urlparse(sys.argv[1]).path), end="")' \
    "$(playerctl -p "$(playerctl_name)" metadata xesam:url 2>/dev/null)"
}
is_current() { [ "$(current_path)" = "$1" ]; }
plays() { opened && is_status Playing && playing 0.3 && is_current "$1"; }
# The picture is the same in two readings a third of a second apart, as a still is and the
# clip's counting pattern never is.
picture_steady() {
  picture_crop "$work/steady-1.png"
  sleep 0.3
  picture_crop "$work/steady-2.png"
  [ "$(compare -metric AE "$work/steady-1.png" "$work/steady-2.png" null: 2>&1 |
    awk '{ print $1 }')" = 0 ]
}
shows_still() { is_current "$1" && lit && picture_steady; }
good_file_plays() {
  choose "$c/clip.mkv"
  wait_for 15 "the good file to play after $1" plays "$c/clip.mkv"
  wait_for 10 "the good file's picture after $1" lit
}

choose "$c/clip.mkv"
wait_for 15 "the first file to play" plays "$c/clip.mkv"

# The dialog refuses a name that does not exist: it says so in a box of its own, and the player
# goes on with what it had.
click_file_button "$MX" "$MY"
xdotool type --delay 1 "$c/missing.mkv"
xdotool key Return
windows_titled_open() {  # windows_titled_open COUNT
  [ "$(xdotool search --all --onlyvisible --pid "$program" --name '^Open$' | wc -l)" -eq "$1" ]
}
wait_for 10 "the dialog's 'not found' box" windows_titled_open 2
xdotool key Return  # its OK
wait_for 10 "the 'not found' box to close" windows_titled_open 1
cancel_dialog
plays "$c/clip.mkv" || fail "the missing name changed the player: $(status) $(current_path)"

# A folder's name opens the folder in the dialog instead of choosing it.
click_file_button "$MX" "$MY"
xdotool type --delay 1 "$c/folder.mkv"
xdotool key Return
cancel_dialog
plays "$c/clip.mkv" || fail "the folder changed the player: $(status) $(current_path)"

# The corpus, one item at a time, each followed by the good file.
items=(
  "empty.mkv|refused"
  "notes.txt|refused"
  "cut at 200 bytes.mkv|refused"
  "cut at 4000 bytes.mkv|refused"
  "cut at half.mkv|cut short"
  "tone.wav|sound"
  "tone.mp3|sound"
  "still.png|still"
  "it's 'quoted'.mkv|plays"
  "-dash.mkv|plays"
  "$long|plays"
)
held() {  # held SECONDS CONDITION...: the condition holds throughout
  local until=$((SECONDS + $1))
  shift
  while [ $SECONDS -lt "$until" ]; do
    "$@" || return 1
    sleep 0.05
  done
}
for item in "${items[@]}"; do
  name=${item%|*} sees=${item##*|}
  choose "$c/$name"
  case $sees in
    refused)
      wait_for 15 "$name: the reason over a stopped player" refused ;;
    "cut short")
      wait_for 15 "$name: playing what it holds" plays "$c/$name"
      wait_for 20 "$name: the reason once it ends" ended_with_reason ;;
    sound)
      wait_for 15 "$name: playing" plays "$c/$name"
      dark || fail "$name: something shows over the picture ($(picture_mean))" ;;
    still)
      # The clip before it may still be on the screen while the image opens: the image is the
      # current item, lit, and the picture no longer changes.
      wait_for 15 "$name: shown" shows_still "$c/$name"
      held 2 lit ||
        fail "$name: the image did not stay"
      is_status Playing || fail "$name: the player is $(status)" ;;
    plays)
      wait_for 15 "$name: playing under its own name" plays "$c/$name"
      wait_for 10 "$name: the picture" lit ;;
  esac
  alive || fail "the program does not answer after $name"
  good_file_plays "$name"
done

# A named pipe fed by a writer plays as a stream, never called empty.
mkfifo "$c/stream"
cat "$c/clip.mkv" >"$c/stream" 2>/dev/null &
pids+=($!)
choose "$c/stream"
streams() { is_status Playing && is_current "$c/stream" && lit; }
wait_for 15 "the pipe to play as a stream" streams
good_file_plays "the pipe"

# A name with a newline cannot be typed: the dialog's completion gives it, as it would a user
# who types its beginning and picks it from the list.
click_file_button "$MX" "$MY"
geometry "$(window_titled Open)"
under_name() { import -silent -window root -crop "300x30+$((X + 100))+$((Y + HEIGHT - 45))" +repage "$1"; }
under_name "$work/before.png"
xdotool type --delay 1 "$c/nl/li"
completion_shown() {
  under_name "$work/now.png"
  [ "$(compare -metric AE "$work/before.png" "$work/now.png" null: 2>&1 | awk '{ print $1 }')" != 0 ]
}
wait_for 10 "the completion list" completion_shown
xdotool key Down Return Return
wait_for 10 "the dialog to close" open_dialog_gone
wait_for 15 "the name with a newline to play" plays "$c/nl/line
break.mkv"
measure

# A rebuild while a bad file is current: the new player is given the same address and shows the
# same reason, pixel for pixel (the text is centred anew in the taller picture, so compared
# without the black around it).
choose "$c/empty.mkv"
wait_for 15 "the reason for the empty file" refused
picture_crop "$work/reason.png"
convert "$work/reason.png" -trim +repage "$work/reason-trimmed.png"
frame_extents "$main"
drag $((MX + MW / 2)) $((MY + MH + BOTTOM / 2)) $((MX + MW / 2)) $((MY + MH + BOTTOM / 2 + 60))
wait_for 10 "the caption 2 after the border drag" has_window_titled 2
main=$(window_titled 2)
measure
[ "$MH" -gt 376 ] || fail "the window did not grow: $MH"
wait_for 15 "the reason again after the rebuild" refused
same_reason() {
  picture_crop "$work/again.png"
  convert "$work/again.png" -trim +repage "$work/again-trimmed.png"
  [ "$(compare -metric AE "$work/reason-trimmed.png" "$work/again-trimmed.png" null: 2>&1 |
    awk '{ print $1 }')" = 0 ]
}
wait_for 10 "the same reason after the rebuild" same_reason

# A file deleted after it was chosen: the rebuild opens it anew and tells that it is gone.
cp "$c/clip.mkv" "$c/gone.mkv"
choose "$c/gone.mkv"
wait_for 15 "the file that will be deleted to play" plays "$c/gone.mkv"
rm "$c/gone.mkv"
frame_extents "$main"
drag $((MX + MW / 2)) $((MY + MH + BOTTOM / 2)) $((MX + MW / 2)) $((MY + MH + BOTTOM / 2 - 40))
wait_for 10 "the caption 3 after the border drag" has_window_titled 3
main=$(window_titled 3)
measure
wait_for 15 "the reason for the deleted file" refused
picture_crop "$work/gone.png"
convert "$work/gone.png" -trim +repage "$work/gone-trimmed.png"
[ "$(compare -metric AE "$work/reason-trimmed.png" "$work/gone-trimmed.png" null: 2>&1 |
  awk '{ print $1 }')" != 0 ] || fail "the deleted file shows the empty file's reason"
good_file_plays "the deleted file"

close_and_expect_clean_exit "$main"
echo "bad input: passed"
