# SPDX-License-Identifier: GPL-3.0-or-later
# Xfce's window manager for the end-to-end tests, sourced after lib.sh and desktop_lib.sh: xfwm4
# on the test's own Xvfb, driven by xdotool, with its settings under the test's folder.

# Starts xfwm4 with its default keys (Alt+F8 resizes, Alt+F7 moves).
start_xfwm4() {
  export XDG_CONFIG_HOME="$work/config" XDG_CURRENT_DESKTOP=XFCE
  mkdir -p "$XDG_CONFIG_HOME"
  start_x_server
  start_bus
  # xfwm4 takes its keys from the settings daemon, which a session starts on its bus.
  /usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd >"$work/xfconfd.log" 2>&1 &
  pids+=("$!")
  wait_for 10 "the settings daemon" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
    / org.freedesktop.DBus.GetNameOwner string:org.xfce.Xfconf
  xfwm4 --replace >"$work/xfwm4.log" 2>&1 &
  desktop_pid=$!
  pids+=("$desktop_pid")
  try_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || return 1
  desktop_input=xdotool keyboard_resize=alt+F8 keyboard_move=alt+F7
}
