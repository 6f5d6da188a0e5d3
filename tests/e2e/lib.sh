# Shared by the end-to-end tests: a private X server with a window manager, the program, waiting
# for conditions with a bounded timeout, and cleanup of every process by its PID.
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
  [ -f "$work/program.log" ] && tail -20 "$work/program.log" >&2
  [ -f "$work/openbox.log" ] && tail -5 "$work/openbox.log" >&2
  [ -n "${wm:-}" ] && ! kill -0 "$wm" 2>/dev/null && echo "the window manager is gone" >&2
  exit 1
}

# wait_for SECONDS DESCRIPTION COMMAND...: runs COMMAND until it succeeds, at most SECONDS.
wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

start_display() {
  local fd_file="$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
  pids+=($!)
  wait_for 10 "the X server" test -s "$fd_file"
  export DISPLAY=":$(cat "$fd_file")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm=$!
  pids+=("$wm")
  wait_for 10 "the window manager" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window'
}

# Starts the program; its PID is in $program.
start_program() {
  export KESTRELBOX_STATUS_FILE="$work/status"
  export KESTRELBOX_AO=null
  "$KESTRELBOX" >"$work/program.log" 2>&1 &
  program=$!
  pids+=("$program")
}

# True when the window manager has framed the window.
managed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '='; }

# Waits for the program's window titled $1, framed by the window manager; sets $window.
wait_for_window() {
  wait_for 20 "the window titled $1" has_window_titled "$1"
  window=$(window_titled "$1")
  wait_for 10 "the window manager to frame the window" managed "$window"
}

# The id of the program's visible top-level window whose title is exactly $1.
window_titled() { xdotool search --all --onlyvisible --pid "$program" --name "^$1\$" | head -1; }
has_window_titled() { [ -n "$(window_titled "$1")" ]; }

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

# A value from the player's status file.
status() { sed -n "s/^$1=//p" "$work/status" 2>/dev/null; }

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
  local deadline=$((SECONDS + 15))
  while kill -0 "$program" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "the program did not exit after its window was closed"
    sleep 0.05
  done
  local status=0
  wait "$program" || status=$?
  [ "$status" -eq 0 ] || fail "the program exited with status $status"
}
