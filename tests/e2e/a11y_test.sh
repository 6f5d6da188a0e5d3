#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as a screen reader meets it, over AT-SPI in a desktop of the test's own: both
# windows' trees (the main window, then the information dialog over it) hold no control or label
# a listener cannot use: none without a name, none named by a glyph or a number, none by a
# programmer's identifier; the controls are there by role and name; the dialog's figures announce
# a new name only when their text changes; the link "Create Shortcut on "Desktop"" pressed
# through its action writes the shortcut on the desktop, and the dialog stays open.
source "$(dirname "$0")/lib.sh"
tree() { timeout 60 /usr/bin/python3 "$(dirname "$0")/atspi_tree.py" "$@"; }

# English names, whatever the machine's language.
export LANG=C.UTF-8
unset LC_ALL LC_MESSAGES LANGUAGE

# A home of its own, with its desktop folder named in the XDG user folders, and an opener that
# records what it is asked to open instead of starting a browser.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME" "$HOME/Desktop" "$work/bin"
echo 'XDG_DESKTOP_DIR="$HOME/Desktop"' >"$XDG_CONFIG_HOME/user-dirs.dirs"
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s|%s\n' "\$PWD" "\$*" >>"$work/opened.log"
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

accessibility_bus() {
  dbus-send --session --print-reply=literal --reply-timeout=2000 --dest=org.a11y.Bus \
    /org/a11y/bus org.a11y.Bus.GetAddress | tr -d ' '
}
registry_up() {
  dbus-send --bus="$A11Y_BUS" --print-reply --reply-timeout=2000 --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry |
    grep -q true
}

# The accessibility bus of the test's session: its launcher (with the bus daemon it starts) and
# the registry, each ended by its PID; the bus is announced on the root window as desktops do,
# and assistive technology is switched on for the programs that start after.
start_accessibility() {
  start_bus
  mkdir -p -m 700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime" GSETTINGS_BACKEND=memory
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
  local launcher=$! child
  pids+=("$launcher")
  wait_for 10 "the accessibility bus" accessibility_bus
  A11Y_BUS=$(accessibility_bus)
  for child in $(pgrep -P "$launcher"); do pids+=("$child"); done
  /usr/libexec/at-spi2-registryd --use-gnome-session=false >"$work/registryd.log" 2>&1 &
  pids+=($!)
  wait_for 10 "the accessibility registry" registry_up
  xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$A11Y_BUS"
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null || fail "could not switch assistive technology on"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Keeps a tree where KBX_E2E_ARTIFACTS says, for a reader of the run.
keep() {
  [ -n "${KBX_E2E_ARTIFACTS:-}" ] || return 0
  mkdir -p "$KBX_E2E_ARTIFACTS"
  cp "$1" "$KBX_E2E_ARTIFACTS/a11y-$(basename "$1")"
}

# Fails unless every role and name of the table (one "ROLE|NAME" a line) is a visible node.
expect_nodes() {
  local role name
  while IFS='|' read -r role name; do
    [ -n "$role" ] || continue
    tree has "$program" "$role" "$name" || fail "no $role \"$name\" (tree in $1)"
  done
}

start_display
start_accessibility
start_program
wait_for_main_window
wait_for 20 "the program on the accessibility bus" tree present "$program"

tree dump "$program" >"$work/main.tree" || fail "could not read the main window's tree"
keep "$work/main.tree"
tree check "$program" >"$work/main.check" ||
  fail "the main window has controls a listener cannot use: $(cat "$work/main.check")"
expect_nodes "$work/main.tree" <<'NODES'
frame|Kestrelbox
push button|Choose file
push button|Version
push button|Back 30 seconds
push button|Back 15 seconds
push button|Forward 15 seconds
push button|Forward 30 seconds
image|Picture
push button|Play
push button|Stop
slider|Position
check box|Mute
slider|Volume
NODES

# With a file playing, the picture is named by the file's title, play/pause by what it does, and
# the position is read as a time.
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=120 \
  -f lavfi -i sine=frequency=440:duration=120 -c:v mpeg4 -c:a mp2 \
  -metadata title="Test pattern" "$work/clip.mkv" || fail "could not make the clip"
open_file "$MX" "$MY" "$work/clip.mkv"
wait_for 15 "the clip to play" is_status Playing
wait_for 10 "the picture named by the title" tree has "$program" image "Test pattern"
tree dump "$program" >"$work/playing.tree" || fail "could not read the main window's tree"
keep "$work/playing.tree"
tree check "$program" >"$work/playing.check" ||
  fail "the playing window has controls a listener cannot use: $(cat "$work/playing.check")"
expect_nodes "$work/playing.tree" <<'NODES'
image|Test pattern
push button|Pause
slider|Position
NODES
grep -Eq '\[slider\] "Position" description="[0-9]+:[0-9]{2} of 2:00"' "$work/playing.tree" ||
  fail "the position is not read as a time of the clip's length (tree in $work/playing.tree)"

# The version button opens the dialog over the main window.
xdotool mousemove $((MX + 160)) $((MY + 20)) click 1
title="Kestrelbox Ver.0.7.11.29 - InfoForm"
wait_for_window "$title"
dialog=$window
wait_for 20 "the dialog on the accessibility bus" tree present "$program" "$title"

tree dump "$program" >"$work/both.tree" || fail "could not read the windows' trees"
keep "$work/both.tree"
tree check "$program" >"$work/both.check" ||
  fail "the windows have controls a listener cannot use: $(cat "$work/both.check")"
expect_nodes "$work/both.tree" <<NODES
dialog|$title
label|System Information
label|Process Information
link|Kestrelbox
link|Open Folder This Program Installed
link|Create Shortcut on "Desktop"
NODES

# The figures refresh twice a second; a name is announced only when it has changed, and the
# process time changes every second.
tree watch "$program" 3 >"$work/names.log" || fail "could not listen to the program's names"
awk -F'\t' '
  $2 in last && last[$2] == $3 { print "announced without a change: " $0; bad = 1 }
  { last[$2] = $3; n++ }
  END { if (n == 0) { print "no figure announced a change in 3 s"; bad = 1 }; exit bad }
' "$work/names.log" >"$work/names.check" || fail "$(cat "$work/names.check")"

# The shortcut link, pressed through its action.
tree press "$program" link 'Create Shortcut on "Desktop"' || fail "could not press the shortcut link"
wait_for 10 "the shortcut on the desktop" test -s "$HOME/Desktop/Kestrelbox.lnk"
head -c 4 "$HOME/Desktop/Kestrelbox.lnk" | od -An -tx1 | grep -q '4c 00 00 00' ||
  fail "the shortcut is not a shell-link file"
has_window_titled "$title" || fail "pressing the link closed the dialog"

xdotool windowactivate --sync "$dialog" key Shift_L
gone() { ! has_window_titled "$title"; }
wait_for 10 "the dialog to close" gone
close_and_expect_clean_exit "$main"
echo "PASS"
