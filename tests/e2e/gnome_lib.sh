# SPDX-License-Identifier: GPL-3.0-or-later
# GNOME Shell for the end-to-end tests, sourced after lib.sh and desktop_lib.sh: headless on
# Wayland with the XWayland that Mutter starts, driven through Mutter's remote-desktop API by
# tests/e2e/mutter_hand.py, and as the window manager of the test's Xvfb, driven by xdotool; with
# a session bus, a stand-in system bus, GNOME's session manager and a home of the test's own.

# Starts GNOME Shell with a virtual monitor (GNOME_MONITOR, 1024x768 unless set); exports
# WAYLAND_DISPLAY, DISPLAY and XAUTHORITY (XWayland's, which Mutter chooses). Returns non-zero
# when it cannot start here.
start_gnome_wayland() {
  gnome_environment
  export XDG_SESSION_TYPE=wayland
  gnome-shell --headless --wayland --virtual-monitor "${GNOME_MONITOR:-1024x768}" \
    --wayland-display kbx-gnome >"$work/gnome.log" 2>&1 &
  desktop_pid=$!
  pids+=("$desktop_pid")
  try_for 30 xwayland_of_gnome || return 1
  export WAYLAND_DISPLAY=kbx-gnome DISPLAY XAUTHORITY
  wait_for 20 "XWayland" xdpyinfo
  wait_for 20 "Mutter to manage X" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window'
  coproc hand { exec /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/mutter_hand.py" 2>>"$work/hand.log"; }
  pids+=("$hand_PID")
  unset QT_QPA_PLATFORM
  desktop_input=hand keyboard_resize=alt+F8 keyboard_move=alt+F7
  start_gnome_session_manager
}

# A home, a runtime folder and buses of the test's own. The shell asks the system bus for the
# login manager and the accounts; a bus with neither lets it start all the same.
gnome_environment() {
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_DESKTOP=gnome
  start_bus_daemon system "unix:path=$work/system_bus"
  export DBUS_SYSTEM_BUS_ADDRESS=$started_bus_address
  start_bus
}

# True once Mutter runs its XWayland: sets DISPLAY and XAUTHORITY from its command line.
xwayland_of_gnome() {
  local xwayland words
  xwayland=$(pgrep -P "$desktop_pid" -x Xwayland) || return 1
  read -ra words < <(tr '\0' ' ' <"/proc/$xwayland/cmdline")
  DISPLAY=${words[1]}
  local i
  for ((i = 0; i < ${#words[@]} - 1; i++)); do
    [ "${words[i]}" = -auth ] && XAUTHORITY=${words[i + 1]}
  done
  [[ $DISPLAY == :* ]] && [ -n "${XAUTHORITY:-}" ]
}

# Starts GNOME Shell as the window manager of the test's own X server.
start_gnome_x11() {
  gnome_environment
  export XDG_SESSION_TYPE=x11
  start_x_server
  gnome-shell --x11 --replace >"$work/gnome.log" 2>&1 &
  desktop_pid=$!
  pids+=("$desktop_pid")
  try_for 30 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window' || return 1
  desktop_input=xdotool keyboard_resize=alt+F8 keyboard_move=alt+F7
  start_gnome_session_manager
}

# GNOME's session manager, which keeps the screen on in a GNOME session (Inhibit with the idle
# flag; the shell asks it before it blanks). Its own session is empty and it starts nothing from
# the autostart folders: the test starts the shell. It needs the system bus, and a display.
start_gnome_session_manager() {
  local sessions="$work/session-data/gnome-session/sessions"
  mkdir -p "$sessions" "$work/autostart"
  printf '[GNOME Session]\nName=kbx\nRequiredComponents=\n' >"$sessions/kbx.session"
  XDG_DATA_DIRS="$work/session-data:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
    GSETTINGS_BACKEND=memory /usr/libexec/gnome-session-binary --builtin --session=kbx \
    --disable-acceleration-check -a "$work/autostart" >"$work/gnome-session.log" 2>&1 &
  pids+=($!)
  wait_for 20 "GNOME's session manager" dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetNameOwner string:org.gnome.SessionManager
  screen_check=gnome_session_inhibits_idle
}
gnome_session_inhibits_idle() {
  dbus-send --session --print-reply=literal --reply-timeout=2000 --dest=org.gnome.SessionManager \
    /org/gnome/SessionManager org.gnome.SessionManager.IsInhibited uint32:8 | grep -q true
}
