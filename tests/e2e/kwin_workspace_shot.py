#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes what KWin on Wayland shows, at the output's own resolution, as a PNG: KWin's
ScreenShot2 interface hands the picture over a pipe as raw BGRA rows, which ImageMagick converts.
KWin must allow the caller screenshots (KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1).
Usage: kwin_workspace_shot.py OUT.png"""
import os
import subprocess
import sys
import threading

import dbus


def main(out):
    shots = dbus.Interface(
        dbus.SessionBus().get_object("org.kde.KWin.ScreenShot2", "/org/kde/KWin/ScreenShot2"),
        "org.kde.KWin.ScreenShot2")
    read_end, write_end = os.pipe()
    picture = bytearray()

    def drain():  # KWin writes once it has painted the next frame
        with os.fdopen(read_end, "rb") as pipe:
            picture.extend(pipe.read())

    reader = threading.Thread(target=drain)
    reader.start()
    meta = shots.CaptureWorkspace({"native-resolution": True, "include-cursor": False},
                                  dbus.types.UnixFd(write_end))
    os.close(write_end)
    reader.join(timeout=20)
    width, height, stride = int(meta["width"]), int(meta["height"]), int(meta["stride"])
    rows = b"".join(picture[y * stride:y * stride + width * 4] for y in range(height))
    subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-", "-alpha",
                    "off", out], input=rows, check=True)


if __name__ == "__main__":
    main(sys.argv[1])
