#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A file played to its end stops at its start and plays again: from the transport bar's play
# button, from the desktop (MPRIS PlayPause), and from where a seek after the end put it (the
# window's forward button, MPRIS SetPosition); a rebuild after the end opens it again.
source "$(dirname "$0")/lib.sh"
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=40 \
  -f lavfi -i sine=frequency=440:duration=40 -c:v mpeg4 -g 5 -q:v 5 -c:a mp2 "$work/clip.mkv" \
  || fail "could not make the test video"
start_display
start_program
wait_for_window 1
geometry "$window"
open_file "$X" "$Y" "$work/clip.mkv"
wait_for 15 "the file to open" opened
track=$(track_id) || fail "no track"
path=${track//\"/}

# Near the end over the bus, then to its end.
at_start() { awk -v p="$(position)" 'BEGIN { exit !(p != "" && p + 0 < 0.001) }'; }
ended() { [ "$(track_id)" = "$track" ] && is_status Stopped && at_start; }
play_to_end() {
  mpris_call SetPosition objpath:"$path" int64:38500000 || fail "the player refused the seek"
  wait_for 15 "the end of the file" ended
}
play_to_end
[ "$(mpris CanPlay)" = true ] || fail "an ended file cannot be played"
# Played again from the start by the transport bar's play button, at the bar's left end.
geometry "$window"
xdotool mousemove $((X + 14)) $((Y + HEIGHT - 12)) click 1
from_start() {
  is_status Playing && awk -v p="$(position)" 'BEGIN { exit !(p != "" && p > 0.2 && p < 6) }'
}
wait_for 10 "the play button to play the ended file from its start" from_start
[ "$(track_id)" = "$track" ] || fail "playing again made another item"

# Ended again; the forward-30-s button moves where it starts, and it waits stopped there.
play_to_end
xdotool mousemove $((X + 288 + 12)) $((Y + 20)) click 1
at_30() { awk -v p="$(position)" 'BEGIN { exit !(p != "" && p > 29.9 && p < 30.1) }'; }
wait_for 10 "the position 30 s on after the end" at_30
is_status Stopped || fail "a seek after the end played it: $(status)"
mpris_call PlayPause || fail "the player refused PlayPause"
from_30() {
  is_status Playing && awk -v p="$(position)" 'BEGIN { exit !(p != "" && p > 30.2 && p < 36) }'
}
wait_for 10 "playing on from 30 s" from_30

# A rebuild after the end opens the file again.
play_to_end
rebuild
wait_for 15 "the ended file reopened by the rebuild" plays_after "$track"

close_and_expect_clean_exit "$window"
echo "ended: passed"
