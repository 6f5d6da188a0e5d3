#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop's own file chooser: with xdg-desktop-portal and its GTK back end on the test's bus
# (Xvfb, openbox), the file button opens GTK's chooser, not Qt's dialog, while libmpv loads; a
# file typed into it plays; a cancel changes nothing and opens no second dialog.
source "$(dirname "$0")/lib.sh"

export XDG_CURRENT_DESKTOP=GNOME XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
mkdir "$work/media"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=60 -c:v mpeg4 -q:v 5 \
  "$work/media/clip.mkv" || fail "could not make the test video"
start_display
start_bus
# The back end draws the chooser; the portal answers the program and picks the back end by the
# desktop's name.
/usr/libexec/xdg-desktop-portal-gtk >"$work/portal-gtk.log" 2>&1 &
pids+=("$!")
has_owner() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner "string:$1"
}
wait_for 20 "the portal's GTK back end" has_owner org.freedesktop.impl.portal.desktop.gtk
# Only the GTK back end is offered: on a machine with GNOME's too, GNOME's would be chosen for
# this desktop's name, and it needs GNOME Shell.
mkdir "$work/portals"
cp /usr/share/xdg-desktop-portal/portals/gtk.portal "$work/portals/"
XDG_DESKTOP_PORTAL_DIR="$work/portals" /usr/libexec/xdg-desktop-portal >"$work/portal.log" 2>&1 &
pids+=("$!")
wait_for 20 "the portal" has_owner org.freedesktop.portal.Desktop

export QT_LOGGING_RULES="kestrelbox.player.info=true"
cd "$work/media"
start_program
wait_for_main_window
wait_for 10 "the player on the bus" is_status Stopped

# The chooser is GTK's, another program's window, modal to ours.
chooser() { xdotool search --all --onlyvisible --name '^Open$' | head -1; }
chooser_up() { local w; w=$(chooser) && [ -n "$w" ] && [ "$(xdotool getwindowpid "$w" 2>/dev/null)" != "$program" ]; }
chooser_gone() { [ -z "$(chooser)" ]; }
open_chooser() {
  xdotool mousemove $((MX + 56)) $((MY + 20)) click 1
  wait_for 15 "the desktop's file chooser" chooser_up
  wait_for 10 "the chooser to have the keyboard" sh -c "[ \"\$(xdotool getactivewindow)\" = $(chooser) ]"
}
open_chooser
has_window_titled Open && fail "Qt's own dialog opened as well"
wait_for 10 "libmpv loaded while the chooser is up" \
  grep -q "libmpv loaded in .* ahead of the first file" "$work/program.log"
# GTK's location field: Ctrl+L, the path, Return. A Return while the field still completes the
# name only completes it: it is given again while the chooser stays open.
xdotool key ctrl+l
xdotool type --delay 5 "$work/media/clip.mkv"
for attempt in 1 2 3; do
  xdotool key Return
  try_for 3 chooser_gone && break
done
wait_for 5 "the chooser to close" chooser_gone
wait_for 15 "the chosen file to play" playing 1
url=$(playerctl -p "$(playerctl_name)" metadata xesam:url) || fail "no metadata"
[ "$url" = "file://$work/media/clip.mkv" ] || fail "the item is $url"

# A cancel: the clip plays on, and Qt's dialog does not follow.
before=$(track_id)
open_chooser
sleep 1  # a hand's pace: a chooser closed at once is a back end that failed, and Qt's dialog follows
xdotool key Escape
wait_for 10 "the chooser to close after Escape" chooser_gone
if try_for 2 has_window_titled Open; then fail "a second dialog opened after the cancel"; fi
[ "$(track_id)" = "$before" ] || fail "the cancel changed the item"
is_status Playing || fail "the clip stopped after the cancel: $(status)"

close_and_expect_clean_exit "$main"
