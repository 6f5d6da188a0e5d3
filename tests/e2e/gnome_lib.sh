# SPDX-License-Identifier: GPL-3.0-or-later
# GNOME Shell for the end-to-end tests, sourced after lib.sh and desktop_lib.sh.
start_gnome_x11() { return 1; }
