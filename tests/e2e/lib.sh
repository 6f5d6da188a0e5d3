# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the end-to-end tests: a private X server with a window manager, a private session bus,
# the program, its player read and driven over MPRIS, its rebuild by a border drag, waiting for
# conditions with a bounded timeout, and cleanup of every process by its PID.
set -euo pipefail

: "${KESTRELBOX:?the path of the Kestrelbox executable}"
work=$(mktemp -d /tmp/kbx-e2e-XXXXXX)
pids=()

cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  # A screenshot of the moment, kept where KBX_E2E_ARTIFACTS says.
  if [ -n "${DISPLAY:-}" ] && [ -n "${KBX_E2E_ARTIFACTS:-}" ]; then
    mkdir -p "$KBX_E2E_ARTIFACTS"
    import -silent -window root "$KBX_E2E_ARTIFACTS/$(basename "$0" .sh)-failure.png" 2>/dev/null || true
  fi
  [ -f "$work/opened.log" ] && cat "$work/opened.log" >&2
  [ -f "$work/program.log" ] && tail -20 "$work/program.log" >&2
  [ -f "$work/openbox.log" ] && tail -5 "$work/openbox.log" >&2
  [ -n "${wm:-}" ] && ! kill -0 "$wm" 2>/dev/null && echo "the window manager is gone" >&2
  exit 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: runs COMMAND until it succeeds, at most SECONDS.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  try_for "$seconds" "$@" || fail "timed out waiting for $what"
}
# try_for SECONDS COMMAND...: as wait_for, but a timeout is only a non-zero status.
try_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.05
  done
}

# Starts an X server of the test's own (its PID in $xserver), and exports DISPLAY. KBX_SCREEN: its
# screen, 1024x768x24 unless set.
start_x_server() {
  local fd_file="$work/display"
  rm -f "$fd_file"  # the job below truncates it only once it runs
  Xvfb -displayfd 3 -screen 0 "${KBX_SCREEN:-1024x768x24}" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  xserver=$!
  pids+=("$xserver")
  wait_for 10 "the X server" test -s "$fd_file"
  export DISPLAY=":$(cat "$fd_file")"
}

# Starts an X server of the test's own with openbox, ready to frame windows. Openbox announces
# itself on the root window before its start-up ends, and a window mapped in between is never
# framed: it is ready once a window mapped after has been. Once in many runs on two cores openbox
# could not open the display it was given, and the window manager check still passed: openbox
# must be the one alive, and a display it does not come up on is replaced by a new one.
start_display() {
  local try
  for try in 1 2 3; do
    start_x_server
    openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm=$!
    pids+=("$wm")
    try_for 10 openbox_announced && try_for 10 frames_a_probe && return 0
    echo "openbox did not come up on $DISPLAY (try $try): $(tail -1 "$work/openbox.log")" >&2
    kill "$wm" "$xserver" 2>/dev/null || true
    wait "$wm" "$xserver" 2>/dev/null || true
  done
  fail "openbox did not come up on three displays"
}
openbox_announced() {
  kill -0 "$wm" && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window
}
# Maps a small clock and waits a second or two for openbox to frame it; the clock is ended by its
# PID either way.
frames_a_probe() {
  kill -0 "$wm" || return 1
  xclock -geometry 16x16+0+0 -title kbx-wm-probe >/dev/null 2>&1 &
  local clock=$! status=0
  try_for 2 sh -c 'xprop -name kbx-wm-probe _NET_FRAME_EXTENTS | grep -q =' || status=1
  kill "$clock" 2>/dev/null || true
  wait "$clock" 2>/dev/null || true
  return $status
}

# A session bus of the test's own, on which nothing of the machine's can be started (it has no
# service folders): the program's player is the only player there. Exports
# DBUS_SESSION_BUS_ADDRESS; the daemon is ended by its PID in cleanup.
start_bus() {
  [ -n "${bus_pid:-}" ] && return
  start_bus_daemon session "unix:dir=$work"
  bus_pid=$started_bus_pid
  DBUS_SESSION_BUS_ADDRESS=$started_bus_address
  export DBUS_SESSION_BUS_ADDRESS
}

# start_bus_daemon TYPE LISTEN: a bus daemon of the test's own of TYPE (session, system) that
# lets anyone own and call anything; sets started_bus_pid and started_bus_address.
start_bus_daemon() {
  cat >"$work/$1-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <listen>$2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  local out
  out=$(dbus-daemon --config-file="$work/$1-bus.conf" --fork --print-address=1 --print-pid=1) ||
    fail "could not start a $1 bus"
  started_bus_pid=$(sed -n 2p <<<"$out")
  [ -n "$started_bus_pid" ] || fail "the $1 bus gave no PID"
  pids+=("$started_bus_pid")
  started_bus_address=$(sed -n 1p <<<"$out")
}

# Starts the stand-in screen saver (KBX_SCREENSAVER) on the test's bus with OPTIONS... (its own),
# writing every call it receives to a fresh log, $calls; its PID is $standin.
standins=0
start_standin() {
  : "${KBX_SCREENSAVER:?the path of the stand-in screen saver}"
  standins=$((standins + 1))
  calls="$work/screensaver-$standins.log"
  "$KBX_SCREENSAVER" "$@" "$calls" >>"$work/screensaver.out" 2>&1 &
  standin=$!
  pids+=("$standin")
  wait_for 10 "the stand-in screen saver" grep -q '^ready$' "$calls"
}
# How many calls of KIND (inhibit, uninhibit, ...) the stand-in has had.
count() { grep -c "^$1 " "$calls" || true; }
# True while the stand-in has given more inhibits than it has had back.
held_now() { [ "$(count inhibit)" -gt "$(count uninhibit)" ]; }

# Starts the program on the private session bus; its PID is in $program, its player's bus name in
# $player. With --no-bus, the program runs with no session bus at all: none announced, and no
# per-user bus in its runtime folder.
start_program() {
  export KESTRELBOX_AO=null
  if [ "${1:-}" = --no-bus ]; then
    mkdir -p -m 700 "$work/runtime"
    env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" \
      "$KESTRELBOX" >"$work/program.log" 2>&1 &
  else
    start_bus
    "$KESTRELBOX" >"$work/program.log" 2>&1 &
  fi
  program=$!
  pids+=("$program")
  player="org.mpris.MediaPlayer2.kestrelbox.instance$program"
}

# A property of the player over MPRIS ([INTERFACE] NAME, by default of the player interface),
# printed as one word or number; fails when the player does not answer.
mpris() {
  local interface=org.mpris.MediaPlayer2.Player reply
  if [ $# -eq 2 ]; then
    interface=$1
    shift
  fi
  reply=$(dbus-send --session --print-reply=literal --reply-timeout=2000 --dest="$player" \
    /org/mpris/MediaPlayer2 org.freedesktop.DBus.Properties.Get \
    string:"$interface" string:"$1") || return 1
  awk 'NR == 1 { print $NF }' <<<"$reply"
}

# Calls a method of the player over MPRIS: METHOD [ARGUMENT...], arguments as dbus-send takes them.
mpris_call() {
  local method=$1
  shift
  dbus-send --session --print-reply --reply-timeout=2000 --dest="$player" \
    /org/mpris/MediaPlayer2 "org.mpris.MediaPlayer2.Player.$method" "$@" >/dev/null
}

# The player's state over MPRIS: Playing, Paused or Stopped.
status() { mpris PlaybackStatus; }
is_status() { [ "$(status)" = "$1" ]; }
# True once the current file has opened (its position is its own, not one waiting to be applied).
opened() { [ "$(mpris CanSeek)" = true ]; }
# The position in seconds.
position() {
  local us
  us=$(mpris Position) || return 1
  awk -v us="$us" 'BEGIN { printf "%.3f\n", us / 1e6 }'
}
# The volume, 0-100.
volume() {
  local v
  v=$(mpris Volume) || return 1
  awk -v v="$v" 'BEGIN { printf "%d\n", v * 100 + 0.5 }'
}
# True when the position is past $1 seconds.
playing() { awk -v p="$(position)" -v min="$1" 'BEGIN { exit !(p != "" && p + 0 > min + 0) }'; }
# The player's name as playerctl lists it: the bus name without the MPRIS prefix.
playerctl_name() { echo "${player#org.mpris.MediaPlayer2.}"; }

# The current item's MPRIS track id: a new one for every file opened.
track_id() {
  dbus-send --session --print-reply --reply-timeout=2000 --dest="$player" /org/mpris/MediaPlayer2 \
    org.freedesktop.DBus.Properties.Get string:org.mpris.MediaPlayer2.Player string:Metadata |
    awk '/object path/ { print $NF; exit }'
}
# True once an item other than $1 is current and has stopped at its end.
ended_after() { local now; now=$(track_id) && [ "$now" != "$1" ] && is_status Stopped; }
# True once an item other than $1 is current and plays.
plays_after() { local now; now=$(track_id) && [ "$now" != "$1" ] && is_status Playing; }

caption=1
# One border drag of the main window, alternately down and up, until the caption counts the
# rebuild; $window is then the rebuilt window.
rebuild() {
  local dy=$(((caption % 2) * 80 - 40))
  geometry "$window"
  frame_extents "$window"
  drag $((X + WIDTH / 2)) $((Y + HEIGHT + BOTTOM / 2)) $((X + WIDTH / 2)) $((Y + HEIGHT + BOTTOM / 2 + dy))
  caption=$((caption + 1))
  wait_for 20 "rebuild $caption" has_window_titled "$caption"
  window=$(window_titled "$caption")
}

# True when the window manager has framed the window.
managed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; }

# Waits for the program's window titled $1, framed by the window manager; sets $window.
wait_for_window() {
  wait_for 20 "the window titled $1" has_window_titled "$1"
  window=$(window_titled "$1")
  wait_for 10 "the window manager to frame the window" managed "$window"
}

# Waits for the program's main window (caption 1): sets main, and its client's MX MY MW MH.
wait_for_main_window() {
  wait_for_window 1
  main=$window
  geometry "$main"
  MX=$X MY=$Y MW=$WIDTH MH=$HEIGHT
}

# The id of the program's visible top-level window whose title is exactly $1.
window_titled() { xdotool search --all --onlyvisible --pid "$program" --name "^$1\$" | head -1; }
has_window_titled() { [ -n "$(window_titled "$1")" ]; }
# Waits for the open dialog to show and to have the keyboard: keys typed before then go elsewhere.
wait_for_open_dialog() {
  wait_for 10 "the open dialog" has_window_titled Open
  wait_for 10 "the open dialog to have the keyboard" open_dialog_active
}
open_dialog_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$(window_titled Open)" ]; }
# Chooses PATH in the open dialog: typed into its name field, then Return. Keys typed while the
# dialog is still settling can be lost; the name is typed again while the dialog stays open.
choose_in_open_dialog() {
  local attempt
  for attempt in 1 2 3; do
    xdotool key ctrl+a
    xdotool type --delay 2 "$1"
    xdotool key Return
    try_for 3 open_dialog_gone && return
  done
  fail "the open dialog did not take $1"
}
open_dialog_gone() { ! has_window_titled Open; }
# x_click X Y: a click with button 1 through X itself (XTEST).
x_click() { xdotool mousemove "$1" "$2" click 1; }
# Clicks the file button of the main window whose client's top-left is at X Y with CLICK (a
# command that takes X Y, x_click by default), and waits for the open dialog:
# click_file_button X Y [CLICK].
click_file_button() {
  local attempt
  # A desktop just started (GNOME Shell on X11) can let the first click go by.
  for attempt in 1 2 3; do
    "${3:-x_click}" $(($1 + 56)) $(($2 + 20))
    try_for 3 has_window_titled Open && break
  done
  wait_for_open_dialog
}
# Opens PATH as a user does, through the file button and the open dialog:
# open_file X Y PATH [CLICK].
open_file() {
  click_file_button "$1" "$2" "${4:-x_click}"
  choose_in_open_dialog "$3"
}

# Client geometry of a window on the screen: sets X Y WIDTH HEIGHT. (xwininfo, not xdotool:
# under a reparenting window manager xdotool counts the frame's offset twice.)
geometry() {
  local info
  info=$(xwininfo -id "$1")
  X=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  Y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  WIDTH=$(sed -n 's/^ *Width: *//p' <<<"$info")
  HEIGHT=$(sed -n 's/^ *Height: *//p' <<<"$info")
}

# The window manager's frame extents of a window: sets LEFT RIGHT TOP BOTTOM.
frame_extents() {
  local values
  values=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r LEFT RIGHT TOP BOTTOM <<<"$values"
}

# Mean brightness (0-1) of a region of the screen: x y w h.
brightness() {
  import -silent -window root -crop "$3x$4+$1+$2" +repage -colorspace gray -format '%[fx:mean]' info:
}

# Drags with button 1 from (x1,y1) to (x2,y2) in small steps, as a hand would.
drag() {
  local x1=$1 y1=$2 x2=$3 y2=$4 steps=10 i
  xdotool mousemove "$x1" "$y1"
  xdotool mousedown 1
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
  done
  xdotool mouseup 1
}

# Closes a window as its close box does, and checks that the program exits with status 0.
close_and_expect_clean_exit() {
  xdotool windowactivate --sync "$1" key --clearmodifiers alt+F4 || fail "could not close the window"
  expect_clean_exit
}

# Waits (at most $1 seconds) for the program to exit; sets $status to its exit status.
wait_for_program_end() {
  local deadline=$((SECONDS + $1))
  while kill -0 "$program" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not exit within $1 s"
    sleep 0.05
  done
  status=0
  wait "$program" || status=$?
}

# Waits for the program to exit after its main window was closed, and checks its status is 0.
expect_clean_exit() {
  local deadline=$((SECONDS + 15))
  while kill -0 "$program" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not exit after its window was closed"
    sleep 0.05
  done
  local status=0
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || fail "the program exited with status $status"
}
