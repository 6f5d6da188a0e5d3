#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The screen of GNOME Shell on Wayland, through its own D-Bus interfaces:
    gnome_screen.py scale S     the monitor's scale set to the supported one nearest S, for now
                                (fractional scales need Mutter's scale-monitor-framebuffer)
    gnome_screen.py shot OUT    what the screen shows, at its own resolution, as a PNG
GNOME Shell hands screenshots only to the bus names of its own tools: this one takes
org.gnome.Screenshot's on the test's bus."""
import sys

import dbus


def set_scale(bus, wanted):
    config = dbus.Interface(
        bus.get_object("org.gnome.Mutter.DisplayConfig", "/org/gnome/Mutter/DisplayConfig"),
        "org.gnome.Mutter.DisplayConfig")
    serial, monitors, _, _ = config.GetCurrentState()
    (connector, *_), modes = monitors[0][0], monitors[0][1]
    mode = next(m for m in modes if m[6].get("is-current"))
    scale = min(mode[5], key=lambda s: abs(s - wanted))
    # Method 1: for now, not stored in the monitors' configuration file.
    config.ApplyMonitorsConfig(serial, 1, [(0, 0, dbus.Double(scale), dbus.UInt32(0), True,
                                            [(connector, mode[0], {})])], {})
    print(f"scale {scale:.3f}")


def shoot(bus, out):
    bus.request_name("org.gnome.Screenshot")
    shell = dbus.Interface(bus.get_object("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot"),
                           "org.gnome.Shell.Screenshot")
    done, _ = shell.Screenshot(False, False, out)
    if not done:
        sys.exit("GNOME Shell took no screenshot")


if __name__ == "__main__":
    session = dbus.SessionBus()
    if sys.argv[1] == "scale":
        set_scale(session, float(sys.argv[2]))
    else:
        shoot(session, sys.argv[2])
