#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The information dialog as a user meets it: the version button opens it modal, titled with the
# program's name and version, with a fixed frame, centred on the work area; the taskbar entry is
# skipped while it is open; its figures move; its links call the desktop's opener and write the
# desktop shortcut; Shift closes it; the main window plays on throughout.
source "$(dirname "$0")/lib.sh"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=60 -c:v mpeg4 \
  "$work/clip.mkv" || fail "could not make the test video"

# A home of its own, with its desktop folder named in the XDG user folders, and an opener that
# records what it is asked to open instead of starting a browser.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Schreibtisch" "$work/bin"
echo 'XDG_DESKTOP_DIR="$HOME/Schreibtisch"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s|%s\n' "\$PWD" "\$*" >>"$work/opened.log"
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

start_display
start_program
wait_for_main_window

# Play a file, so that the dialog can be seen not to stop it.
open_file "$MX" "$MY" "$work/clip.mkv"
wait_for 15 "the file to play" playing 0.5

xdotool mousemove $((MX + 160)) $((MY + 20)) click 1
title="Kestrelbox Ver.0.7.11.29 - InfoForm"
wait_for_window "$title"
dialog=$window
xprop -id "$dialog" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL || fail "the dialog is not modal"
# A fixed frame: the smallest and the largest size are the size.
hints=$(xprop -id "$dialog" WM_NORMAL_HINTS)
min=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
max=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
[ -n "$min" ] && [ "$min" = "$max" ] || fail "the frame can be resized: $hints"

# Centred on the work area by the size it had when created: the panel's stored 329 x 401 inside
# the window manager's frame. (It grows to the right and down when the panel fits its labels.)
frame_extents "$dialog"
read -r WX WY WW WH < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{ print $1, $2, $3, $4 }')
geometry "$dialog"
left=$((X - LEFT)) top=$((Y - TOP))
want_left=$((WX + (WW - (329 + LEFT + RIGHT)) / 2))
want_top=$((WY + (WH - (401 + TOP + BOTTOM)) / 2))
[ "$left" -eq "$want_left" ] && [ "$top" -eq "$want_top" ] ||
  fail "the dialog's frame is at $left,$top, not $want_left,$want_top (extents $LEFT $RIGHT $TOP $BOTTOM, client $X,$Y $WIDTH x $HEIGHT, work area $WX $WY $WW $WH)"

# The application's taskbar entry is skipped while the dialog is open.
skipped() { xprop -id "$main" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
wait_for 5 "the taskbar entry to be skipped" skipped

# The process time (the last line of figures) moves between two looks 1.5 s apart.
figures() { import -silent -window root -crop "$((WIDTH - 18))x16+$((X + 18))+$((Y + 348))" +repage "$1"; }
figures "$work/look1.png"
sleep 1.5
figures "$work/look2.png"
changed=$(compare -metric AE "$work/look1.png" "$work/look2.png" null: 2>&1 || true)
[ "${changed%% *}" != 0 ] || fail "the process time did not move in 1.5 s"

# The links: the home page and the program's folder through the opener, the shortcut on the
# desktop. Labels stand 2 px right and 4 px down of their stored places once the panel fits.
click_label() { xdotool mousemove $((X + $1 + 2 + 10)) $((Y + $2 + 4 + 8)) click 1; }
click_label 56 88    # lblURL
wait_for 10 "the home page to be opened" grep -q '|https://kestrelbox.example/$' "$work/opened.log"
click_label 56 128   # LblOpenFolderIn
folder=$(dirname "$KESTRELBOX")
wait_for 10 "the program's folder to be opened" grep -qF "$folder|$folder/" "$work/opened.log"
click_label 56 144   # LblLaunchOnDesktop
wait_for 10 "the shortcut on the desktop" test -s "$HOME/Schreibtisch/Kestrelbox.lnk"
head -c 4 "$HOME/Schreibtisch/Kestrelbox.lnk" | od -An -tx1 | grep -q '4c 00 00 00' ||
  fail "the shortcut is not a shell-link file"
has_window_titled "$title" || fail "a link closed the dialog"
is_status Playing || fail "the player stopped while the dialog was open: $(status)"

# Shift alone closes it; the taskbar entry comes back; the player plays on.
xdotool windowactivate --sync "$dialog" key Shift_L
gone() { ! has_window_titled "$title"; }
wait_for 10 "the dialog to close" gone
wait_for 5 "the taskbar entry to come back" sh -c "! xprop -id $main _NET_WM_STATE | grep -q SKIP_TASKBAR"
is_status Playing || fail "the player stopped: $(status)"
has_window_titled 1 || fail "the main window's caption changed"
close_and_expect_clean_exit "$main"
echo "PASS"
