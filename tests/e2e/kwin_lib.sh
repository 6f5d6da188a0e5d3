# SPDX-License-Identifier: GPL-3.0-or-later
# KDE's KWin for the end-to-end tests, sourced after lib.sh and desktop_lib.sh: on Wayland
# (kwin_wayland --virtual with XWayland, driven through its fake-input protocol by the tests'
# hand) and on X11 (kwin_x11 on the test's Xvfb, driven by xdotool, with Plasma's session
# manager), with the Breeze decoration that draws its borders, a bus and a configuration folder
# of the test's own.

: "${KBX_VIRTUAL_POINTER:?the path of the hand of the tests (kbx_virtual_pointer)}"

# KWin reads and writes its settings under the test's folder, never the user's.
kwin_environment() {
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
  # Plasma's own keys for the window manager's close, keyboard move and resize, which KWin alone
  # leaves unset.
  cat >"$XDG_CONFIG_HOME/kglobalshortcutsrc" <<'KEYS'
[kwin]
Window Close=Alt+F4,Alt+F4,Close Window
Window Move=Alt+F7,Alt+F7,Move Window
Window Resize=Alt+F8,Alt+F8,Resize Window
KEYS
}

# kwin_wayland as Debian packs it carries a file capability (cap_sys_resource) that a container
# may not grant, and exec then fails: a copy carries none and runs the same.
kwin_wayland_binary() {
  local bin=/usr/bin/kwin_wayland
  if ! "$bin" --version >/dev/null 2>&1; then
    cp "$bin" "$work/kwin_wayland"
    bin=$work/kwin_wayland
  fi
  echo "$bin"
}

# Starts KWin on Wayland with XWayland, a 1024x768 output, and the hand on its fake input;
# exports WAYLAND_DISPLAY and DISPLAY (XWayland's, which KWin chooses and tells the program it
# starts). Returns non-zero when KWin cannot start here.
# KWIN_SCALE: the output's scale (1 by default). KWIN_X11_SCALING=self: X11 programs draw at the
# output's resolution and scale themselves, as Plasma's "Legacy applications: Apply scaling
# themselves" has it, with Xft.dpi set as Plasma's session sets it; by default KWin scales up
# what they draw at 96 dpi.
start_kwin_wayland() {
  kwin_environment
  local scale=${KWIN_SCALE:-1}
  [ "${KWIN_X11_SCALING:-}" = self ] && printf '[Xwayland]\nScale=%s\n' "$scale" >>"$XDG_CONFIG_HOME/kwinrc"
  export XDG_RUNTIME_DIR="$work/runtime" XDG_SESSION_TYPE=wayland
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  start_bus
  # KWin puts XWayland's socket where X servers keep theirs, and makes no such folder itself: on
  # a machine where no X server has run yet there is none.
  [ -d /tmp/.X11-unix ] || install -d -m 1777 /tmp/.X11-unix
  # KWin starts this once XWayland is up, with XWayland's DISPLAY.
  cat >"$work/tell-display" <<'SCRIPT'
#!/bin/sh
echo "$DISPLAY" >"$XDG_RUNTIME_DIR/display.new" && mv "$XDG_RUNTIME_DIR/display.new" "$XDG_RUNTIME_DIR/display"
SCRIPT
  chmod +x "$work/tell-display"
  # Fake input and screenshots are offered to any client, as on a desktop whose user allowed them.
  KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 QT_QPA_PLATFORM=wayland \
    "$(kwin_wayland_binary)" --virtual --xwayland --socket kbx-kwin \
    --width 1024 --height 768 --scale "$scale" "$work/tell-display" >"$work/kwin.log" 2>&1 &
  desktop_pid=$!
  pids+=("$desktop_pid")
  try_for 30 test -s "$XDG_RUNTIME_DIR/display" || return 1
  export WAYLAND_DISPLAY=kbx-kwin DISPLAY
  DISPLAY=$(cat "$XDG_RUNTIME_DIR/display")
  wait_for 20 "XWayland" xdpyinfo
  wait_for 20 "KWin to manage X" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window'
  if [ "${KWIN_X11_SCALING:-}" = self ]; then
    echo "Xft.dpi: $(awk -v s="$scale" 'BEGIN { print int(96 * s) }')" | xrdb -merge
  fi
  coproc hand { exec "$KBX_VIRTUAL_POINTER" 1024x768 2>>"$work/hand.log"; }
  pids+=("$hand_PID")
  unset QT_QPA_PLATFORM
  desktop_input=hand keyboard_resize=alt+F8 keyboard_move=alt+F7
  # KWin's screen locker keeps the screen on for the programs that ask it.
  wait_for 20 "KWin's screen saver service" dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner string:org.freedesktop.ScreenSaver
  watch_screen_saver
  screen_check=screen_saver_holds
}

# Starts KWin on the test's own X server.
start_kwin_x11() {
  kwin_environment
  export XDG_SESSION_TYPE=x11
  start_x_server
  start_bus
  # On X11 the global keys are a daemon of their own, as in a Plasma session.
  kglobalaccel5 >"$work/kglobalaccel.log" 2>&1 &
  pids+=("$!")
  kwin_x11 --replace >"$work/kwin.log" 2>&1 &
  desktop_pid=$!
  pids+=("$desktop_pid")
  try_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || return 1
  desktop_input=xdotool keyboard_resize=alt+F8 keyboard_move=alt+F7
  # Plasma's session manager holds the screen saver's service on X11 (on Wayland KWin does); its
  # ICE authority and runtime files stay in the test's folder.
  export XDG_RUNTIME_DIR="$work/runtime" ICEAUTHORITY="$work/ICEauthority"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  ksmserver >"$work/ksmserver.log" 2>&1 &
  pids+=("$!")
  wait_for 20 "Plasma's screen saver service" dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner string:org.freedesktop.ScreenSaver
  watch_screen_saver
  screen_check=screen_saver_holds
}
