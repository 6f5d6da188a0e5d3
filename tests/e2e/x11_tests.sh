#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the X11 widget tests in a display of their own, with a window manager, and a session bus of
# their own: the players they create register there, never on the desktop's bus.
KESTRELBOX=${KESTRELBOX:-unused}
source "$(dirname "$0")/lib.sh"
: "${KBX_X11_TESTS:?the path of the X11 test executable}"
start_display
start_bus
# As GNOME: Qt then takes its icon theme, Adwaita.
QT_QPA_PLATFORM=xcb KESTRELBOX_AO=null XDG_CURRENT_DESKTOP=GNOME "$KBX_X11_TESTS" || fail "the X11 widget tests failed"
