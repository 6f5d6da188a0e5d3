#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a usable libmpv (here a libmpv.so.2 of the test's own that offers none of its
# functions, found first on the library path): the first file chosen shows one clear message on
# the picture, no error box ever appears, border drags rebuild the player as usual, and the
# information dialog still opens.
source "$(dirname "$0")/lib.sh"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=10 -c:v mpeg4 \
  "$work/clip.mkv" || fail "could not make the test video"
mkdir -p "$work/lib"
echo 'int kestrelbox_test_no_player;' >"$work/lib/empty.c"
cc -shared -fPIC -o "$work/lib/libmpv.so.2" "$work/lib/empty.c" || fail "could not make the library"
start_display
export LD_LIBRARY_PATH="$work/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
export QT_LOGGING_RULES="kestrelbox.player.info=true"
start_program
wait_for_window 1
geometry "$window"

no_box() { ! has_window_titled Kestrelbox; }
said() { grep -c "no player: The media player cannot start: libmpv is not installed." "$work/program.log"; }
open_file "$X" "$Y" "$work/clip.mkv"
told() { [ "$(said)" -ge 1 ]; }
wait_for 10 "the message that libmpv is missing" told
# The message is on the picture: light text on the black area.
text() { awk -v b="$(brightness $((X + 20)) $((Y + 60)) $((WIDTH - 40)) 200)" 'BEGIN { exit !(b > 0.005) }'; }
wait_for 10 "the message on the picture" text
no_box || fail "an error box appeared for the missing libmpv"

# Gestures rebuild quietly: the caption counts, no box.
rebuild
rebuild
no_box || fail "an error box appeared at a rebuild: $(tail -5 "$work/program.log")"
kill -0 "$program" 2>/dev/null || fail "the program ended"

# The information dialog opens and closes.
geometry "$window"
main=$window
xdotool mousemove $((X + 160)) $((Y + 20)) click 1
title="Kestrelbox Ver.0.7.11.29 - InfoForm"
wait_for_window "$title"
xdotool windowactivate --sync "$window" key Shift_L
dialog_gone() { ! has_window_titled "$title"; }
wait_for 10 "the dialog to close" dialog_gone
no_box || fail "an error box appeared"
window=$main

close_and_expect_clean_exit "$window"
echo "no libmpv: passed"
