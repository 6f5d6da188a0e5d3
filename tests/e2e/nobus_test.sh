#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# With no session bus at all (none announced, none in the runtime folder), the program starts,
# shows its window and quits, and starts no bus of its own: libdbus's autolaunch (dbus-launch,
# which leaves a daemon behind and notes it under ~/.dbus) is never reached. The program runs in
# a session of its own, whose processes are listed by session id.
source "$(dirname "$0")/lib.sh"
start_display
mkdir -p -m 700 "$work/runtime" "$work/home"
export KESTRELBOX_AO=null
env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
  setsid "$KESTRELBOX" >"$work/program.log" 2>&1 &
program=$!
pids+=("$program")
session=$(ps -o sid= -p "$program" | tr -d ' ')
[ "$session" = "$program" ] || fail "the program is not the leader of its own session ($session)"

# The session's processes other than the program itself; each is ended with the test.
others() { pgrep -s "$session" | grep -vx "$program" || true; }
wait_for_window 1
for pid in $(others); do pids+=("$pid"); done
[ -z "$(others)" ] || fail "the program started: $(ps -o pid=,args= -p "$(others | paste -sd,)")"
close_and_expect_clean_exit "$window"
left=$(others)
for pid in $left; do pids+=("$pid"); done
[ -z "$left" ] || fail "left behind in its session: $(ps -o pid=,args= -p "$(paste -sd, <<<"$left")")"
[ ! -e "$work/home/.dbus/session-bus" ] || fail "a bus was autolaunched: $(ls "$work/home/.dbus/session-bus")"
if grep -qi 'dbus\|d-bus' "$work/program.log"; then
  fail "the program spoke of the bus: $(cat "$work/program.log")"
fi
echo "nobus: passed"
