#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Kestrelbox side by side with the mpv player and with a bare-libmpv cold open, on one display of
# its own (Xvfb + openbox), in one run. Each figure is measured in PAIRS alternating pairs (the
# program first in odd pairs, the reference first in even ones); a ratio is the median of the
# pairs' ratios, and holds ("ok") when within its target.
#
#   start        exec to the main window viewable under the window manager, against
#                `mpv --idle --force-window=immediate --vo=x11` (bare_libmpv start)
#   idle         RSS, private memory (RssAnon) and Pss (smaps_rollup) 2 s after that
#   rebuild      the main window's rebuild with a file playing, WM_EXITSIZEMOVE until the new
#                player plays at the saved position: player_bench's BM_RebuildToShown/first_frame
#                run in-process on this display (xcb, the real video output), median of its
#                runs; against bare_libmpv's cold open (create, initialise, open at 10 s to the
#                first frame) of the same kind of file into a fresh X child window
#   destroy      player_bench's BM_DestroyWhilePlaying against bare_libmpv's destroy after 0.2 s
#                of playing (no target)
#   CPU, memory  while playing a 720p30 and a 1080p30 H.264 clip (CLIPS, heights) for
#                PLAY_SECONDS, after 1 s, in the same picture area, beside mpv as users run it
#                (gpu, x11egl) and beside mpv with its X11 output; CPU as user + system time of
#                the process, RSS, RssAnon and Pss as the mean of one sample a second
#   first frame  a file chosen in the open dialog to its first frame, for the first and for the
#                fifth file of a run (the program's own log: from the file given to the player
#                to libmpv's playback restart), against bare_libmpv's cold open of the same file
#   bus          the start with a session bus that takes connections and never answers
#                (SILENT_BUS, default build/tests/kbx_silent_bus), against the start with the
#                working bus of the run (PARTS=bus; not in the default parts)
#
# mpv runs with the options the player gives libmpv, so that both sides do the same work: no
# configuration, scripts, on-screen controls, ytdl, automatic profiles or default key bindings.
#
# Usage: bench/compare.sh, with KESTRELBOX (default build/app/Kestrelbox), BENCH (the folder of
# bare_libmpv and player_bench, default build/bench), PAIRS (8), PLAY_SECONDS (10), PARTS (the
# figures to measure, default "start bench playing first": start and idle memory, rebuild and
# destroy, CPU and memory while playing, first frames; "bus" adds the start with a silent bus).
# Everything it starts is ended by its PID.
here=$(cd "$(dirname "$0")" && pwd)
export KESTRELBOX=${KESTRELBOX:-$here/../build/app/Kestrelbox}
bench=${BENCH:-$here/../build/bench}
pairs=${PAIRS:-8}
play_seconds=${PLAY_SECONDS:-10}
parts=${PARTS:-start bench playing first}
mpv_options=(--no-config --load-scripts=no --osc=no --ytdl=no --load-stats-overlay=no
  --load-osd-console=no --load-auto-profiles=no --input-default-bindings=no)
source "$here/../tests/e2e/lib.sh"

command -v mpv >/dev/null || fail "mpv is not installed (scripts/setup test)"
for tool in bare_libmpv player_bench; do
  [ -x "$bench/$tool" ] || fail "no $bench/$tool: build the benchmarks"
done
[ -x "$KESTRELBOX" ] || fail "no $KESTRELBOX"

# The media: the rebuild's kind of file (as the tests make it), and a 720p30 H.264 clip.
ffmpeg -nostdin -v error -f lavfi -i testsrc=size=320x240:rate=25:duration=30 \
  -f lavfi -i sine=frequency=440:duration=30 -c:v mpeg4 -g 5 -q:v 5 -c:a mp2 -f matroska \
  "$work/small.mkv" || fail "could not make the small clip"
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null) || true
if grep -q libx264 <<<"$encoders"; then
  codec=(-c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60)
  codec_name=H.264
else
  codec=(-c:v mpeg4 -q:v 4 -g 60)
  codec_name=MPEG-4
fi
clips=${CLIPS:-720 1080}
for height in $clips; do
  ffmpeg -nostdin -v error -f lavfi \
    -i testsrc2=size=$((height * 16 / 9))x$height:rate=30:duration=$((play_seconds + 20)) \
    -f lavfi -i sine=frequency=440:duration=$((play_seconds + 20)) "${codec[@]}" -c:a aac \
    "$work/${height}p30.mp4" || fail "could not make the ${height}p clip"
done

start_display
start_bus
export KESTRELBOX_AO=null

# launch NAME COMMAND...: starts COMMAND through bare_libmpv; sets $launched (PID) and $start_ms.
launch() {
  local name=$1 out
  shift
  out=$("$bench/bare_libmpv" start --log "$work/$name.log" "$@") || fail "$name did not show: $out"
  launched=$(sed -n 's/^pid=\([0-9]*\) .*/\1/p' <<<"$out")
  start_ms=$(sed -n 's/.*start_ms=//p' <<<"$out")
  pids+=("$launched")
}
# Ends a process that this script started, by its PID, and waits until it is gone.
end() {
  local pid=$1 deadline=$((SECONDS + 10))
  kill "$pid" 2>/dev/null || return 0
  while [ -e "/proc/$pid" ] && ! grep -q '^State:.*Z' "/proc/$pid/status" 2>/dev/null; do
    if [ $SECONDS -ge $deadline ]; then
      kill -KILL "$pid" 2>/dev/null
      break
    fi
    sleep 0.05
  done
  wait "$pid" 2>/dev/null || true
}
rss_mib() { awk '/^VmRSS/ { printf "%.1f\n", $2 / 1024 }' "/proc/$1/status"; }
# RSS, RssAnon and Pss of a process in MiB, on one line.
memory_mib() {
  awk '/^VmRSS|^RssAnon/ { printf "%.1f ", $2 / 1024 }' "/proc/$1/status"
  awk '/^Pss:/ { printf "%.1f\n", $2 / 1024 }' "/proc/$1/smaps_rollup"
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# measure PID: CPU % and mean RSS, RssAnon and Pss (MiB) over PLAY_SECONDS; prints
# "cpu rss anon pss".
measure() {
  local pid=$1 t0 t1 start samples="" i
  t0=$(cpu_ticks "$pid")
  start=$(date +%s.%N)
  for ((i = 0; i < play_seconds; i++)); do
    sleep 1
    samples+="$(memory_mib "$pid")"$'\n'
  done
  t1=$(cpu_ticks "$pid")
  awk -v a="$t0" -v b="$t1" -v s="$start" -v e="$(date +%s.%N)" -v hz="$(getconf CLK_TCK)" '
    NF == 3 { r += $1; an += $2; p += $3; n++ }
    END { printf "%.1f %.1f %.1f %.1f\n", (b - a) / hz / (e - s) * 100, r / n, an / n, p / n }' \
    <<<"$samples"
}

declare -A value  # value[figure:side:pair]
area=""           # the program's picture area, given to mpv

start_kestrelbox() {
  launch kestrelbox "$KESTRELBOX"
  program=$launched
  player="org.mpris.MediaPlayer2.kestrelbox.instance$program"
  wait_for_window 1
}
start_pair() {  # start and idle RSS
  local pair=$1 side
  for side in $( ((pair % 2)) && echo "ours mpv" || echo "mpv ours"); do
    if [ "$side" = ours ]; then
      start_kestrelbox
    else
      launch mpv mpv --idle --force-window=immediate --vo=x11 "${mpv_options[@]}"
    fi
    value[start:$side:$pair]=$start_ms
    sleep 2
    read -r "value[idle:$side:$pair]" "value[idle_anon:$side:$pair]" "value[idle_pss:$side:$pair]" \
      < <(memory_mib "$launched")
    end "$launched"
  done
}

# The picture area of the program's main window: its largest inner window, "WxH".
picture_area() {
  xwininfo -tree -id "$window" | awk '
    /^ +0x[0-9a-f]+ / { if (match($0, / [0-9]+x[0-9]+\+/)) {
      split(substr($0, RSTART + 1, RLENGTH - 2), d, "x"); a = d[1] * d[2]
      if (a > best) { best = a; size = d[1] "x" d[2] } } }
    END { print size }'
}
playing_pair() {  # CPU and memory while playing, beside mpv with each of its outputs
  local pair=$1 side height sides=(ours mpv mpvx11) i
  for height in $clips; do
    for ((i = 0; i < 3; i++)); do
      side=${sides[$(((i + pair) % 3))]}
      case $side in
        ours)
          start_kestrelbox
          geometry "$window"
          open_file "$X" "$Y" "$work/${height}p30.mp4"
          wait_for 20 "the clip to play" playing 0.5
          area=$(picture_area) ;;
        mpv)
          launch mpv mpv "${mpv_options[@]}" --vo=gpu --gpu-context=x11egl --ao=null --osd-level=0 \
            --geometry="${area:-480x300}" "$work/${height}p30.mp4" ;;
        mpvx11)
          launch mpv mpv "${mpv_options[@]}" --vo=x11 --ao=null --osd-level=0 \
            --geometry="${area:-480x300}" "$work/${height}p30.mp4" ;;
      esac
      sleep 1
      read -r "value[cpu$height:$side:$pair]" "value[rss$height:$side:$pair]" \
        "value[anon$height:$side:$pair]" "value[pss$height:$side:$pair]" < <(measure "$launched")
      end "$launched"
    done
  done
}
bench_pair() {  # rebuild gap and destroy
  local pair=$1 side json out
  for side in $( ((pair % 2)) && echo "ours bare" || echo "bare ours"); do
    if [ "$side" = ours ]; then
      json=$(QT_QPA_PLATFORM=xcb "$bench/player_bench" --benchmark_format=json \
        --benchmark_filter='BM_RebuildToShown/first_frame|BM_DestroyWhilePlaying' \
        2>>"$work/player_bench.log") || fail "player_bench failed: $(tail -5 "$work/player_bench.log")"
      read -r "value[rebuild:ours:$pair]" "value[destroy:ours:$pair]" < <(python3 -c '
import json, sys
runs = json.load(sys.stdin)["benchmarks"]
def median(name):
    for run in runs:
        if run.get("aggregate_name") == "median" and run["run_name"].startswith(name + "/"):
            return run["real_time"]
    return "none"
print(median("BM_RebuildToShown/first_frame"), median("BM_DestroyWhilePlaying"))' <<<"$json")
    else
      out=$("$bench/bare_libmpv" open "$work/small.mkv" 10 5) || fail "bare_libmpv failed"
      value[rebuild:bare:$pair]=$(sed -n 's/^median .*cold=\([0-9.]*\).*/\1/p' <<<"$out")
      value[destroy:bare:$pair]=$(sed -n 's/^median .*destroy=\([0-9.]*\).*/\1/p' <<<"$out")
    fi
  done
}

# The program's own log of first frames: "first frame N ms after the file was given", in order.
first_frames() { sed -n 's/.*first frame \([0-9.]*\) ms after the file was given.*/\1/p' "$1"; }
frames_logged() { [ "$(first_frames "$work/first.log" | wc -l)" -ge "$1" ]; }
first_pair() {  # the first and the fifth file of a run to their first frames
  local pair=$1 side i frames out
  for side in $( ((pair % 2)) && echo "ours bare" || echo "bare ours"); do
    if [ "$side" = ours ]; then
      rm -f "$work/first.log"
      QT_LOGGING_RULES="kestrelbox.player.info=true" launch first "$KESTRELBOX"
      program=$launched
      player="org.mpris.MediaPlayer2.kestrelbox.instance$program"
      wait_for_window 1
      geometry "$window"
      for i in 1 2 3 4 5; do
        open_file "$X" "$Y" "$work/small.mkv"
        wait_for 20 "first frame $i" frames_logged "$i"
      done
      frames=$(first_frames "$work/first.log")
      value[first:ours:$pair]=$(sed -n 1p <<<"$frames")
      value[fifth:ours:$pair]=$(sed -n 5p <<<"$frames")
      end "$launched"
    else
      out=$("$bench/bare_libmpv" open "$work/small.mkv" 0 1) || fail "bare_libmpv failed"
      value[first:bare:$pair]=$(sed -n 's/^median .*cold=\([0-9.]*\).*/\1/p' <<<"$out")
      value[fifth:bare:$pair]=${value[first:bare:$pair]}
    fi
  done
}

# The start with a session bus that takes the connection and never answers, against a working one.
silent_bus=${SILENT_BUS:-$here/../build/tests/kbx_silent_bus}
bus_pair() {
  local pair=$1 side
  if [ ! -S "$work/silent.sock" ]; then
    [ -x "$silent_bus" ] || fail "no $silent_bus: build the tests"
    "$silent_bus" "$work/silent.sock" >/dev/null 2>&1 &
    pids+=($!)
    wait_for 10 "the silent bus" test -S "$work/silent.sock"
    mkdir -p -m 700 "$work/runtime"
  fi
  for side in $( ((pair % 2)) && echo "silent working" || echo "working silent"); do
    if [ "$side" = silent ]; then
      launch kestrelbox env DBUS_SESSION_BUS_ADDRESS="unix:path=$work/silent.sock" \
        XDG_RUNTIME_DIR="$work/runtime" "$KESTRELBOX"
    else
      launch kestrelbox "$KESTRELBOX"
    fi
    value[busstart:$side:$pair]=$start_ms
    end "$launched"
  done
}

for ((pair = 1; pair <= pairs; pair++)); do
  echo "pair $pair of $pairs" >&2
  for part in $parts; do "${part}_pair" "$pair"; done
done

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# row FIGURE LABEL UNIT OURS THEIRS REFERENCE TARGET: medians of each side and of the ratios.
row() {
  local figure=$1 label=$2 unit=$3 ours=$4 theirs=$5 reference=$6 target=$7 p a b verdict
  local ratios=() as=() bs=()
  for ((p = 1; p <= pairs; p++)); do
    a=${value[$figure:$ours:$p]:-} b=${value[$figure:$theirs:$p]:-}
    [[ $a =~ ^[0-9.]+$ && $b =~ ^[0-9.]+$ ]] || continue  # a run that gave no figure
    as+=("$a") bs+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f\n", (b > 0) ? a / b : 0 }')")
  done
  [ ${#ratios[@]} -gt 0 ] || return 0  # not measured in this run
  a=$(printf '%s\n' "${as[@]}" | median)
  b=$(printf '%s\n' "${bs[@]}" | median)
  p=$(printf '%s\n' "${ratios[@]}" | median)
  verdict=""
  if [ "$target" != - ]; then
    verdict=$(awk -v r="$p" -v t="$target" 'BEGIN { print ((r <= t) ? "ok" : "NOT WITHIN") }')
  fi
  printf '%-26s %10.1f %-4s %10.1f %-4s %-22s %6.2fx  %-7s %s\n' "$label" "$a" "$unit" "$b" \
    "$unit" "$reference" "$p" "$([ "$target" = - ] && echo "" || echo "<= $target")" "$verdict"
}

echo
echo "Kestrelbox against mpv $(mpv --version | awk 'NR == 1 { print $2 }') and bare libmpv;" \
  "$pairs pairs, medians; $(nproc) cores, OpenGL: $(DISPLAY=$DISPLAY glxinfo -B 2>/dev/null | sed -n 's/.*renderer string: //p' || echo unknown)"
printf '%-26s %15s %15s %-22s %7s  %s\n' figure Kestrelbox reference "" ratio target
row start "start (exec to mapped)" ms ours mpv "mpv --idle" 0.55
row idle "idle RSS" MiB ours mpv "mpv --idle" 0.60
row idle_anon "idle RssAnon" MiB ours mpv "mpv --idle" -
row idle_pss "idle Pss" MiB ours mpv "mpv --idle" -
row rebuild "rebuild gap" ms ours bare "bare cold open" 0.10
row destroy "destroy while playing" ms ours bare "bare destroy" -
for height in $clips; do
  row "cpu$height" "CPU, ${height}p30 $codec_name" % ours mpv "mpv, gpu x11egl" "$([ "$height" -le 720 ] && echo 0.60 || echo 0.80)"
  row "cpu$height" "CPU, ${height}p30 $codec_name" % ours mpvx11 "mpv, x11" 1.00
  row "anon$height" "RssAnon, ${height}p30 $codec_name" MiB ours mpv "mpv, gpu x11egl" "$([ "$(nproc)" -ge 8 ] && echo 0.60 || echo 1.00)"
  row "anon$height" "RssAnon, ${height}p30 $codec_name" MiB ours mpvx11 "mpv, x11" -
  row "rss$height" "RSS, ${height}p30 $codec_name" MiB ours mpv "mpv, gpu x11egl" -
  row "pss$height" "Pss, ${height}p30 $codec_name" MiB ours mpv "mpv, gpu x11egl" -
done
row busstart "start, bus never answers" ms silent working "start, working bus" 1.20
row first "first file to first frame" ms ours bare "bare cold open" 1.00
row fifth "fifth file to first frame" ms ours bare "bare cold open" 1.10
