#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on the desktops people run, with the desktop's own window manager and input:
#   desktops_test.sh kwin-wayland | kwin-x11 | gnome-wayland | gnome-x11 | xfwm4
# A clip chosen in the open dialog plays; a border drag at a normal pace rebuilds the player once,
# after the release, and the clip plays on from where it was; so does a slow hand (5 px every
# quarter second) and a slower one (a step every 900 ms); a title-bar move rebuilds nothing; a
# keyboard resize rebuilds once, at its end, and a keyboard move nothing, where the desktop has
# its shortcuts here; the screen is kept on while the clip plays, where the session has the
# desktop's screen-saver service. Skips (exit 77, with a line that says why) only when the desktop cannot
# start on this machine.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/desktop_lib.sh"
source "$(dirname "$0")/kwin_lib.sh"
source "$(dirname "$0")/gnome_lib.sh"
source "$(dirname "$0")/xfwm4_lib.sh"

desktop=${1:?which desktop}
skip() {
  echo "SKIP: $desktop: $*"
  exit 77
}
case $desktop in
  kwin-wayland) start_kwin_wayland || skip "kwin_wayland did not start: $(tail -3 "$work/kwin.log")" ;;
  kwin-x11) start_kwin_x11 || skip "kwin_x11 did not start: $(tail -3 "$work/kwin.log")" ;;
  gnome-wayland) start_gnome_wayland || skip "gnome-shell did not start: $(tail -3 "$work/gnome.log")" ;;
  gnome-x11) start_gnome_x11 || skip "gnome-shell did not start: $(tail -3 "$work/gnome.log")" ;;
  xfwm4) start_xfwm4 || skip "xfwm4 did not start: $(tail -3 "$work/xfwm4.log")" ;;
  *) fail "no desktop $desktop" ;;
esac

mkdir "$work/media"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=300 -c:v mpeg4 -g 5 \
  -q:v 5 "$work/media/clip.mkv" || fail "could not make the test video"
cd "$work/media"
start_program
wait_for_main_window
open_file "$MX" "$MY" "$work/media/clip.mkv" desktop_click
wait_for 15 "the clip to play" playing 1

# The screen is kept on while the clip plays, and let go while it is paused, where the desktop's
# own service tells whom it holds the screen for.
# $screen_check: the desktop's own word that it holds the screen on, where its session has one.
screen_held_on() { "$screen_check"; }
if [ -n "${screen_check:-}" ]; then
  wait_for 10 "the desktop to keep the screen on while the clip plays" screen_held_on
  mpris_call Pause
  screen_let_go() { ! screen_held_on; }
  wait_for 10 "the desktop to let the screen go while the clip is paused" screen_let_go
  mpris_call Play
  wait_for 10 "the clip to play again" is_status Playing
  echo "$desktop: the screen is kept on while the clip plays"
else
  echo "$desktop: the screen kept on: not checked (no screen-saver service in this session)"
fi

caption=1
# One gesture, given as a command, must rebuild the player exactly once (caption +1), and the
# clip plays on from where it was. Prints how long after the gesture's end the rebuild came.
expect_one_rebuild() {
  local what=$1 before ended
  shift
  before=$(position) || fail "the player gave no position over MPRIS"
  "$@"
  ended=$(now_ms)
  wait_for 10 "the rebuild after $what (caption $((caption + 1)))" has_window_titled $((caption + 1))
  echo "$desktop: $what: rebuilt $(($(now_ms) - ended)) ms after its end"
  caption=$((caption + 1))
  if try_for 2 has_window_titled $((caption + 1)); then fail "$what rebuilt twice"; fi
  main=$(window_titled "$caption")
  resumed() {
    is_status Playing && awk -v p="$(position)" -v b="$before" 'BEGIN { exit !(p >= b - 0.5 && p < b + 30) }'
  }
  wait_for 15 "the clip to play on from $before s after $what" resumed
}
# A gesture that must rebuild nothing.
expect_no_rebuild() {
  local what=$1
  shift
  "$@"
  if try_for 3 has_window_titled $((caption + 1)); then fail "$what rebuilt the player"; fi
  is_status Playing || fail "the clip stopped after $what: $(status)"
}

border_drag() {  # STEPS MS: the bottom border down by 5 px a step
  bottom_border "$main"
  desktop_drag "$BORDER_X" "$BORDER_Y" "$BORDER_X" $((BORDER_Y + 5 * $1)) "$1" "$2"
}
expect_one_rebuild "a border drag" border_drag 12 20
expect_one_rebuild "a slow hand's border drag (250 ms a step)" border_drag 8 250
expect_one_rebuild "a slower hand's border drag (900 ms a step)" border_drag 4 900

title_drag() {
  geometry "$main"
  frame_extents "$main"
  old_x=$X
  desktop_drag $((X + WIDTH / 2)) $((Y - TOP / 2)) $((X + WIDTH / 2 + 60)) $((Y - TOP / 2 + 30)) 12 20
}
moved() { geometry "$main" && [ "$X" -ne "$old_x" ]; }
expect_no_rebuild "a title-bar move" title_drag
moved || fail "the title-bar drag did not move the window"

# The window manager's keyboard resize and move, from its own shortcut, a key every 400 ms.
keyboard_gesture() {  # SHORTCUT KEY
  xdotool windowactivate --sync "$main" 2>/dev/null || true
  geometry "$main"
  old_width=$WIDTH old_x=$X
  desktop_keys "$1"
  local i
  for i in 1 2 3 4; do
    sleep 0.4  # the hand's own pace
    desktop_keys "$2"
  done
  sleep 0.4
  desktop_keys Return
}
resized_by_keys() { geometry "$main" && [ "$WIDTH" -ne "$old_width" ]; }
if [ -n "${keyboard_resize:-}" ]; then
  expect_one_rebuild "a keyboard resize" keyboard_gesture "$keyboard_resize" Right
  expect_no_rebuild "a keyboard move" keyboard_gesture "$keyboard_move" Right
  moved || fail "the keyboard move did not move the window"
else
  echo "$desktop: no keyboard resize here: ${no_keyboard_resize:-the desktop has no shortcut for it}"
fi

# The window manager's close key ends the program cleanly.
xdotool windowactivate --sync "$main" 2>/dev/null || true
desktop_keys alt+F4
expect_clean_exit
