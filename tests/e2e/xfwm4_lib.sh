# SPDX-License-Identifier: GPL-3.0-or-later
# Xfce's window manager for the end-to-end tests, sourced after lib.sh and desktop_lib.sh: xfwm4
# on the test's own Xvfb, driven by xdotool, with its settings under the test's folder, and
# Xfce's power manager, which keeps the screen on for programs that ask it. On Xvfb, which has
# no DPMS, the power manager may crash some time after an inhibit is given back: the tests ask it
# nothing after that.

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
  # The power manager asks the system bus for UPower; a bus without it lets it run all the same.
  start_bus_daemon system "unix:path=$work/system_bus"
  DBUS_SYSTEM_BUS_ADDRESS=$started_bus_address xfce4-power-manager --no-daemon \
    >"$work/power-manager.log" 2>&1 &
  pids+=("$!")
  wait_for 10 "Xfce's power manager" dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner \
    string:org.freedesktop.PowerManagement
  desktop_input=xdotool keyboard_resize=alt+F8 keyboard_move=alt+F7
  screen_check=power_manager_holds
}

# True while the power manager holds the screen on for someone (HasInhibit).
power_manager_holds() {
  dbus-send --session --print-reply --dest=org.freedesktop.PowerManagement \
    /org/freedesktop/PowerManagement/Inhibit org.freedesktop.PowerManagement.Inhibit.HasInhibit |
    grep -q "boolean true"
}
