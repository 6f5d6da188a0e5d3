#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The tests' hand on GNOME Shell (Mutter) on Wayland, through Mutter's remote-desktop D-Bus API.

Takes the words of kbx_virtual_pointer, one line of them at a time on its input, and answers "ok"
once Mutter has taken them, or "error ...":
    move X Y | press B | release B | click B | glide X Y STEPS MS | pause MS |
    key K | keydown K | keyup K
The pointer moves by relative motion, which needs no screen-cast stream: it starts pushed into
the top-left corner, and the hand keeps where it is. The remote-desktop session lasts as long as
this process.
"""
import sys
import time

import dbus

BUTTONS = {"1": 0x110, "2": 0x112, "3": 0x111}  # BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
KEYS = {"alt": 56, "ctrl": 29, "shift": 42, "super": 125, "Up": 103, "Down": 108, "Left": 105,
        "Right": 106, "Return": 28, "Escape": 1, "space": 57}
KEYS.update({f"F{n}": 58 + n for n in range(1, 11)})
KEYS.update({"F11": 87, "F12": 88})


class Hand:
    def __init__(self):
        bus = dbus.SessionBus()
        desktop = dbus.Interface(
            bus.get_object("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop"),
            "org.gnome.Mutter.RemoteDesktop")
        path = desktop.CreateSession()
        self.session = dbus.Interface(bus.get_object("org.gnome.Mutter.RemoteDesktop", path),
                                      "org.gnome.Mutter.RemoteDesktop.Session")
        self.session.Start()
        # Mutter keeps the pointer on the screen: far enough up and left is its corner.
        self.session.NotifyPointerMotionRelative(-100000.0, -100000.0)
        self.x = self.y = 0.0

    def move(self, x, y):
        self.session.NotifyPointerMotionRelative(x - self.x, y - self.y)
        self.x, self.y = x, y

    def run(self, words):
        i = 0
        while i < len(words):
            command, args = words[i], words[i + 1:]
            if command == "move":
                self.move(float(args[0]), float(args[1]))
                i += 3
            elif command in ("press", "release", "click"):
                code = BUTTONS[args[0]]
                if command != "release":
                    self.session.NotifyPointerButton(code, True)
                if command != "press":
                    self.session.NotifyPointerButton(code, False)
                i += 2
            elif command == "glide":
                x1, y1, x2, y2 = self.x, self.y, float(args[0]), float(args[1])
                steps, interval = int(args[2]), int(args[3])
                for step in range(1, steps + 1):
                    self.move(round(x1 + (x2 - x1) * step / steps),
                              round(y1 + (y2 - y1) * step / steps))
                    time.sleep(interval / 1000)
                i += 5
            elif command == "pause":
                time.sleep(int(args[0]) / 1000)
                i += 2
            elif command in ("key", "keydown", "keyup"):
                code = KEYS[args[0]]
                if command != "keyup":
                    self.session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
                if command != "keydown":
                    self.session.NotifyKeyboardKeycode(dbus.UInt32(code), False)
                i += 2
            else:
                raise ValueError(f"unknown command {command}")


def main():
    try:
        hand = Hand()
    except dbus.DBusException as error:
        print(f"mutter_hand: no remote desktop: {error}", file=sys.stderr)
        return 1
    for line in sys.stdin:
        try:
            hand.run(line.split())
            reply = "ok"
        except (dbus.DBusException, KeyError, IndexError, ValueError) as error:
            reply = f"error {error}"
        print(reply, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
