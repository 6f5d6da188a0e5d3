# SPDX-License-Identifier: GPL-3.0-or-later
# The hand on a desktop, sourced after lib.sh: pointer gestures and keys through the desktop's
# own input. On X11 that is xdotool (XTEST); on a Wayland compositor it is the tests' hand on the
# compositor's input protocol ($desktop_input=hand, coprocess "hand"), since XWayland sees none of
# what the compositor does with the pointer. Coordinates are the screen's (X11 and XWayland agree
# with the compositor at scale 1).

# hand COMMAND...: the tests' hand takes COMMAND... (kbx_virtual_pointer's words) and answers
# once the compositor has received them.
hand() {
  local reply=""
  echo "$*" >&"${hand[1]}" || fail "the hand is gone"
  read -r -t 60 reply <&"${hand[0]}" || true
  [ "$reply" = ok ] || fail "the hand did not take: $* ($(cat "$work/hand.log" 2>/dev/null))"
}

# A hand's drag with button 1: press at X1 Y1, STEPS moves to X2 Y2, MS milliseconds apart (the
# hand's own pace, part of the gesture under test), release.
desktop_drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 steps=$5 ms=$6 i
  if [ "$desktop_input" = hand ]; then
    hand move "$x1" "$y1" pause 100 press 1 pause 50 glide "$x2" "$y2" "$steps" "$ms" pause 100 release 1
    return
  fi
  # One xdotool for the whole gesture: its own sleeps keep the pace.
  local pace words=(mousemove "$x1" "$y1" sleep 0.1 mousedown 1 sleep 0.05)
  pace=$(awk -v ms="$ms" 'BEGIN { print ms / 1000 }')
  for ((i = 1; i <= steps; i++)); do
    words+=(mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps)) sleep "$pace")
  done
  xdotool "${words[@]}" sleep 0.1 mouseup 1
}

# A click with button 1 at X Y. On Wayland it goes through the compositor, which then knows the
# user acted and gives the dialog that follows the keyboard.
desktop_click() {
  if [ "$desktop_input" = hand ]; then
    hand move "$1" "$2" pause 50 click 1
  else
    x_click "$1" "$2"
  fi
}

# Keys as a keyboard gives them: desktop_keys COMBO... (xdotool's names: alt+F8, Down, Return).
desktop_keys() {
  local combo part words parts
  for combo in "$@"; do
    if [ "$desktop_input" != hand ]; then
      xdotool key "$combo"
      continue
    fi
    IFS=+ read -ra parts <<<"$combo"
    words=()
    for part in "${parts[@]:0:${#parts[@]}-1}"; do words+=(keydown "$part"); done
    words+=(key "${parts[-1]}")
    for ((part = ${#parts[@]} - 2; part >= 0; part--)); do words+=(keyup "${parts[part]}"); done
    hand "${words[@]}"
  done
}

# Where a hand takes the main window's bottom border: sets BORDER_X BORDER_Y. A window manager
# that draws no bottom border (KWin's Breeze) resizes from an invisible band just below the
# window.
bottom_border() {
  geometry "$1"
  frame_extents "$1"
  BORDER_X=$((X + WIDTH / 2))
  if [ "$BOTTOM" -gt 0 ]; then BORDER_Y=$((Y + HEIGHT + BOTTOM / 2)); else BORDER_Y=$((Y + HEIGHT + 2)); fi
}

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# A desktop that keeps the screen on through org.freedesktop.ScreenSaver (KWin) tells no one
# whom it keeps it on for: the bus does. watch_screen_saver records the calls to it and their
# answers; screen_saver_holds is true while a cookie that the program was given is not handed
# back.
watch_screen_saver() {
  dbus-monitor --session "type='method_call',interface='org.freedesktop.ScreenSaver'" \
    "type='method_return'" >"$work/screen-saver.log" 2>&1 &
  pids+=("$!")
  wait_for 5 "the bus monitor" test -s "$work/screen-saver.log"
}
screen_saver_holds() {
  local sender
  sender=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.GetNameOwner "string:$player" | awk -F '"' '/string/ { print $2 }')
  awk -v me="$sender" '
    /^method call/ && index($0, "sender=" me " ") && /member=Inhibit$/ {
      match($0, /serial=[0-9]+/); inhibit[substr($0, RSTART + 7, RLENGTH - 7)] = 1 }
    /^method call/ && index($0, "sender=" me " ") && /member=UnInhibit$/ { handing = 1; next }
    handing && /uint32/ { held[$2] = 0; handing = 0 }
    /^method return/ && index($0, "destination=" me " ") {
      match($0, /reply_serial=[0-9]+/); answer = substr($0, RSTART + 13, RLENGTH - 13)
      waiting = (answer in inhibit) }
    waiting && /uint32/ { held[$2] = 1; waiting = 0 }
    END { for (c in held) if (held[c]) exit 0; exit 1 }' "$work/screen-saver.log"
}
