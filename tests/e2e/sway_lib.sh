# SPDX-License-Identifier: GPL-3.0-or-later
# A Wayland desktop for the end-to-end tests, sourced after lib.sh: headless sway with XWayland,
# the program floating as on a desktop, a virtual pointer as the hand, swaymsg for titles and
# geometry, grim for pixels. Sway refuses to run as root: as root it runs as nobody, with a
# runtime folder of nobody's own inside the test's folder.

: "${KBX_VIRTUAL_POINTER:?the path of the virtual-pointer client}"
source "$(dirname "${BASH_SOURCE[0]}")/desktop_lib.sh"
sway_width=1024 sway_height=768

# A failure under sway also keeps sway's picture of the moment, where KBX_E2E_ARTIFACTS says, and
# tells the end of sway's log.
eval "lib_fail() $(declare -f fail | tail -n +2)"
fail() {
  if [ -n "${KBX_E2E_ARTIFACTS:-}" ] && [ -S "${WAYLAND_DISPLAY:-}" ]; then
    mkdir -p "$KBX_E2E_ARTIFACTS"
    grim "$KBX_E2E_ARTIFACTS/$(basename "$0" .sh)-sway.png" 2>/dev/null || true
  fi
  [ -f "$work/sway.log" ] && tail -5 "$work/sway.log" >&2
  lib_fail "$@"
}

# Starts sway and its XWayland; exports WAYLAND_DISPLAY, SWAYSOCK and DISPLAY for the test's own
# commands, and lets the test's user connect to XWayland.
start_sway() {
  local runtime="$work/sway" as_user=()
  mkdir -m 700 "$runtime"
  if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$work"  # nobody passes through to its own folder, and sees nothing else
    chown nobody:nogroup "$runtime"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  cat >"$runtime/config" <<CONFIG
output HEADLESS-1 resolution ${sway_width}x${sway_height} position 0 0
xwayland enable
for_window [class="Kestrelbox"] floating enable
exec sh -c 'echo "\$DISPLAY" >"\$XDG_RUNTIME_DIR/display.new" && mv "\$XDG_RUNTIME_DIR/display.new" "\$XDG_RUNTIME_DIR/display"'
CONFIG
  [ ${#as_user[@]} -eq 0 ] || chown nobody:nogroup "$runtime/config"
  env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman "${as_user[@]}" \
    sway -c "$runtime/config" >"$work/sway.log" 2>&1 &
  sway_pid=$!
  pids+=("$sway_pid")
  wait_for 20 "sway to tell its X display" test -s "$runtime/display"
  export WAYLAND_DISPLAY="$runtime/wayland-1"
  wait_for 10 "sway's Wayland socket" test -S "$WAYLAND_DISPLAY"
  local ipc
  wait_for 10 "sway's IPC socket" compgen -G "$runtime/sway-ipc.*.sock"
  ipc=$(compgen -G "$runtime/sway-ipc.*.sock")
  export SWAYSOCK=$ipc DISPLAY=$(cat "$runtime/display")
  # XWayland admits only the user who started it; the first client starts it.
  if [ ${#as_user[@]} -gt 0 ]; then
    wait_for 20 "XWayland to admit the test's user" \
      "${as_user[@]}" env DISPLAY="$DISPLAY" xhost "+si:localuser:$(id -un)"
  fi
  wait_for 10 "XWayland" xdpyinfo
  coproc hand { exec "$KBX_VIRTUAL_POINTER" "${sway_width}x${sway_height}" 2>>"$work/hand.log"; }
  pids+=("$hand_PID")
}

# The virtual pointer is the tests' hand (desktop_lib.sh): hand COMMAND..., in layout
# coordinates. One pointer for the whole test (see the client).
# Sway's view of the program's windows: one line per window of the program, as
# "TITLE<TAB>X Y WIDTH HEIGHT<TAB>TITLE-BAR-Y TITLE-BAR-HEIGHT" with the client area in layout
# coordinates.
sway_windows() {
  swaymsg -t get_tree | jq -r --argjson pid "$program" '
    .. | objects | select(.pid? == $pid and (.type == "con" or .type == "floating_con")) |
    "\(.name)\t\(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)\t\(.deco_rect.y) \(.deco_rect.height)"'
}
sway_has_title() { sway_windows | cut -f1 | grep -qx -- "$1"; }
sway_lacks_title() { ! sway_has_title "$1"; }

# Waits for the program's window titled $1 as sway shows it; sets X Y WIDTH HEIGHT (the client
# area) and TITLE_Y TITLE_HEIGHT (sway's title bar, above the client area).
wait_for_sway_window() {
  wait_for 20 "the window titled $1" sway_has_title "$1"
  sway_geometry "$1"
}
sway_geometry() {
  local line
  line=$(sway_windows | awk -F '\t' -v t="$1" '$1 == t { print; exit }')
  [ -n "$line" ] || return 1
  read -r X Y WIDTH HEIGHT <<<"$(cut -f2 <<<"$line")"
  read -r TITLE_Y TITLE_HEIGHT <<<"$(cut -f3 <<<"$line")"
}

# Mean brightness (0-1) of a region of sway's output: x y w h.
sway_brightness() {
  local shot="$work/shot.png"
  grim -g "$1,$2 $3x$4" "$shot" || return 1
  convert "$shot" -colorspace gray -format '%[fx:mean]' info:
}

# True when XWayland has the pointer at $1,$2: it has taken the motion, so a press lands there.
pointer_at() { [ "$(xdotool getmouselocation | sed 's/ screen:.*//')" = "x:$1 y:$2" ]; }

# Clicks button 1 at $1,$2 on a window of the program, COUNT ($3, default 1) times in a row.
# After the compositor has moved a window, XWayland took a press that followed a single motion
# onto it at the pointer's place before the move; two motions put it right.
click_at() {
  local i clicks=()
  hand move $(($1 + 1)) $(($2 + 1)) move "$1" "$2"
  wait_for 5 "XWayland to have the pointer at $1,$2" pointer_at "$1" "$2"
  for ((i = 0; i < ${3:-1}; i++)); do clicks+=(click 1); done
  hand "${clicks[@]}"
}

# Chooses the only file of the program's working folder in the open dialog, which starts there:
# a double-click on the list's first row, once the dialog has listed it (the row is no longer
# blank). $1 $2: where the button that opens the dialog is. Leaves X Y WIDTH HEIGHT as they were.
choose_only_file() {
  local X Y WIDTH HEIGHT TITLE_Y TITLE_HEIGHT
  click_at "$1" "$2"
  wait_for 10 "the open dialog" sway_has_title Open
  sway_geometry Open
  row_listed() {
    awk -v b="$(sway_brightness $((X + 110)) $((Y + 62)) 160 16)" 'BEGIN { exit !(b < 0.95) }'
  }
  wait_for 10 "the dialog to list the file" row_listed
  click_at $((X + 150)) $((Y + 70)) 2
  wait_for 10 "the open dialog to close" sway_lacks_title Open
}

# Closes the program's window titled $1 as the desktop's close command does, and checks that the
# program exits with status 0.
sway_close_and_expect_clean_exit() {
  swaymsg "[pid=$program title=\"^$1\$\"] kill" >/dev/null || fail "sway could not close $1"
  expect_clean_exit
}

# Starts sway, then the program in FOLDER (where its open dialog starts) as on a Wayland
# desktop: it finds WAYLAND_DISPLAY and chooses X itself. Waits for its window.
start_program_in_sway() {
  start_sway
  cd "$1" || fail "no folder $1"
  unset QT_QPA_PLATFORM
  start_program
  cd "$work" || fail "no folder $work"
  wait_for_sway_window 1
}
