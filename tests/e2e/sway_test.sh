#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on a Wayland desktop, through XWayland: headless sway, driven by a virtual pointer.
# It starts with the caption 1; a file chosen in the open dialog plays; a border drag, which the
# compositor performs out of X's sight, rebuilds the player once (caption 2) and playback goes on
# at about the same position; a title-bar drag rebuilds nothing; the information dialog opens
# and closes; a slow hand's border drag rebuilds once, after the release; the window closes
# cleanly.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sway_lib.sh"
# The open dialog starts in the program's working folder: this one holds only the test file.
mkdir "$work/media"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=120 \
  -f lavfi -i sine=frequency=440:duration=120 -c:v mpeg4 -g 5 -q:v 5 -c:a mp2 \
  "$work/media/clip.mkv" || fail "could not make the test video"
start_program_in_sway "$work/media"
wait_for 10 "the player on the bus" is_status Stopped

choose_only_file $((X + 56)) $((Y + 20))
wait_for 15 "the file to open" opened
wait_for 15 "the position to move" playing 1
url=$(playerctl -p "$(playerctl_name)" metadata xesam:url) || fail "no metadata"
[ "$url" = "file://$work/media/clip.mkv" ] || fail "the item is $url"
# The picture shows in the player area.
picture() { awk -v b="$(sway_brightness $((X + 100)) $((Y + 100)) 300 150)" 'BEGIN { exit !(b > 0.1) }'; }
wait_for 10 "the picture" picture
sway_has_title 1 || fail "choosing a file changed the caption"

# A border drag: the bottom border, 60 pixels down, then the hand rests there. XWayland sees
# neither the press nor the release; the gesture ends when the size has rested.
before=$(position) || fail "the player gave no position over MPRIS"
height=$HEIGHT
border_x=$((X + WIDTH / 2)) border_y=$((Y + HEIGHT + 1))
hand move "$border_x" "$border_y" press 1 glide "$border_x" $((border_y + 60)) 20 16 release 1
wait_for 10 "the caption 2 after the border drag" sway_has_title 2
sway_geometry 2
[ "$HEIGHT" -gt "$height" ] || fail "the window did not grow: $HEIGHT"
resumed() {
  opened && is_status Playing &&
    awk -v p="$(position)" -v b="$before" 'BEGIN { exit !(p >= b - 0.5 && p < b + 8) }'
}
wait_for 15 "playback at about the same position ($before) over the bus" resumed

# A title-bar drag moves the window and rebuilds nothing. The click on the seek button that
# follows is X's first input since: it ends the gesture, and its seek proves the program
# handled everything before it.
old_x=$X
hand move $((X + WIDTH / 2)) $((TITLE_Y + TITLE_HEIGHT / 2)) press 1 \
  glide $((X + WIDTH / 2 + 50)) $((TITLE_Y + TITLE_HEIGHT / 2 + 40)) 20 16 release 1
moved() { sway_geometry 2 && [ "$X" -ne "$old_x" ]; }
wait_for 10 "the window to move" moved
position=$(position) || fail "the player gave no position over MPRIS"
click_at $((X + 288 + 12)) $((Y + 20))
wait_for 10 "the seek" playing "$(awk -v p="$position" 'BEGIN { print p + 20 }')"
sway_has_title 2 || fail "the title-bar drag changed the caption: $(sway_windows | cut -f1)"

# The information dialog opens, and closes by the desktop's close command; nothing else moves.
click_at $((X + 160)) $((Y + 20))
dialog="Kestrelbox Ver\..* - InfoForm"
wait_for 10 "the information dialog" sway_has_title "$dialog"
swaymsg "[pid=$program title=\"InfoForm\$\"] kill" >/dev/null || fail "sway could not close the dialog"
wait_for 10 "the dialog to close" sway_lacks_title "$dialog"
is_status Playing || fail "the player stopped: $(status)"
sway_has_title 2 || fail "the dialog changed the caption: $(sway_windows | cut -f1)"

# A slow hand: the bottom border 5 px every quarter second, 8 steps, then let go. It is one
# gesture, rebuilt once after the release, never in the middle.
sway_geometry 2
border_x=$((X + WIDTH / 2)) border_y=$((Y + HEIGHT + 1))
hand move "$border_x" "$border_y" press 1
for step in 1 2 3 4 5 6 7 8; do
  hand move "$border_x" $((border_y + 5 * step))
  sleep 0.25  # the hand's own pace: the gesture under test
  sway_has_title 2 || fail "rebuilt in the middle of a slow drag, at step $step"
done
hand release 1
wait_for 10 "the caption 3 after the slow drag" sway_has_title 3
if try_for 2 sway_has_title 4; then fail "the slow drag was rebuilt twice"; fi
wait_for 15 "playback after the slow drag" is_status Playing

sway_close_and_expect_clean_exit 3
echo "sway: passed"
