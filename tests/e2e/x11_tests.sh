#!/usr/bin/env bash
# Runs the X11 widget tests in a display of their own, with a window manager.
KESTRELBOX=${KESTRELBOX:-unused}
source "$(dirname "$0")/lib.sh"
: "${KBX_X11_TESTS:?the path of the X11 test executable}"
start_display
QT_QPA_PLATFORM=xcb KESTRELBOX_AO=null "$KBX_X11_TESTS"
