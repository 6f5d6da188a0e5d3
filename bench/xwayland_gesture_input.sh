#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What X hears of a Wayland compositor's move or resize: starts the desktop (kwin-wayland or
# gnome-wayland, as the desktop tests start it) with the program, drags the window's bottom
# border with the compositor's own input at a steady pace and with a slow hand, and resizes it
# with the compositor's keys; for each gesture prints what an X client on XWayland heard (every
# raw input event and every change of the pointer's state, from build/bench/x_input_probe)
# during it and in the second after its end, with the times from its end.
#   bench/xwayland_gesture_input.sh kwin-wayland|gnome-wayland
here=$(cd "$(dirname "$0")" && pwd)
export KESTRELBOX=${KESTRELBOX:-$here/../build/app/Kestrelbox}
export KBX_VIRTUAL_POINTER=${KBX_VIRTUAL_POINTER:-$here/../build/tests/wayland/kbx_virtual_pointer}
probe=${PROBE:-$here/../build/bench/x_input_probe}
source "$here/../tests/e2e/lib.sh"
source "$here/../tests/e2e/desktop_lib.sh"
source "$here/../tests/e2e/kwin_lib.sh"
source "$here/../tests/e2e/gnome_lib.sh"

desktop=${1:?kwin-wayland or gnome-wayland}
case $desktop in
  kwin-wayland) start_kwin_wayland || fail "KWin did not start" ;;
  gnome-wayland) start_gnome_wayland || fail "GNOME Shell did not start" ;;
  *) fail "no desktop $desktop" ;;
esac
"$probe" >"$work/heard" 2>&1 &
pids+=($!)
start_program
wait_for_main_window

# heard WHAT COMMAND...: runs the gesture, then prints what X heard from its start to a second
# after its end.
heard() {
  local what=$1 began ended
  shift
  began=$(now_ms)
  "$@"
  ended=$(now_ms)
  sleep 1  # what comes in the second after the end
  echo "$desktop: $what (from its start, $((ended - began)) ms long, to a second after its end):"
  awk -v from="$began" -v to=$((ended + 1000)) -v end="$ended" '
    $1 >= from && $1 <= to { $1 = sprintf("%+6d ms", $1 - end); print "  " $0; n++ }
    END { if (!n) print "  nothing" }' "$work/heard"
  main=$(xdotool search --all --onlyvisible --pid "$program" --name '^[0-9]+$' | tail -1)
}
border_drag() {  # STEPS MS
  bottom_border "$main"
  desktop_drag "$BORDER_X" "$BORDER_Y" "$BORDER_X" $((BORDER_Y + 5 * $1)) "$1" "$2"
}
keyboard_resize() {
  desktop_keys alt+F8
  local i
  for i in 1 2 3 4; do
    sleep 0.4
    desktop_keys Right
  done
  sleep 0.4
  desktop_keys Return
}
heard "a border drag, a step every 20 ms" border_drag 12 20
heard "a slow hand's border drag, a step every 250 ms" border_drag 8 250
xdotool windowactivate --sync "$main" 2>/dev/null || true
heard "a keyboard resize (Alt+F8, Right every 400 ms, Return)" keyboard_resize
