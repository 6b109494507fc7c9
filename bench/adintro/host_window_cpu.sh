#!/bin/sh
# CPU use of the intro in a window under Xvfb, beside the floor of a bare SDL loop (optional):
# each program's own CPU time (user + system, from /proc) over a measuring period after
# start-up, as a share of one core, and the X server's. The window is sized to the whole
# virtual screen (default 640x480). Escape (xdotool) ends each run; the intro, whose output
# here is no terminal, then holds its text screen until one more key, and must leave with 0.
#   host_window_cpu.sh PROGRAM [seconds] [option] [WIDTHxHEIGHT] [BARE_LOOP]
set -eu
program=${1:?usage: host_window_cpu.sh PROGRAM [seconds] [option] [WIDTHxHEIGHT] [BARE_LOOP]}
seconds=${2:-10}
option=${3:---window}
size=${4:-640x480}
bare=${5:-}
width=${size%x*}
height=${size#*x}
. "$(dirname "$0")/../virtual_screen.sh"
start_virtual_screen "$size"

# measure LABEL COMMAND...: runs it in a window of the screen's size for the measuring period.
measure() {
  label=$1
  shift
  DISPLAY=$display "$@" >"$work/out" 2>"$work/err" &
  child=$!
  sleep 2
  window=$(DISPLAY=$display xdotool search --name Tavik | head -n 1)
  DISPLAY=$display xdotool windowsize --sync "$window" "$width" "$height"
  sleep 1
  program_start=$(cpu_ticks "$child")
  server_start=$(cpu_ticks "$server")
  sleep "$seconds"
  program_end=$(cpu_ticks "$child")
  server_end=$(cpu_ticks "$server")
  DISPLAY=$display xdotool windowfocus --sync "$window" key Escape
  sleep 0.5
  if kill -0 "$child" 2>/dev/null; then
    DISPLAY=$display xdotool windowfocus --sync "$window" key space
  fi
  status=0
  wait "$child" || status=$?
  awk -v p=$((program_end - program_start)) -v s=$((server_end - server_start)) \
      -v t="$ticks" -v n="$seconds" -v l="$label" -v w="$size" -v e="$status" 'BEGIN {
    printf "%-10s %.1f%% of a core, Xvfb %.1f%%, over %d s at %s; exit status %d\n",
           l ":", 100 * p / t / n, 100 * s / t / n, n, w, e
  }'
}

measure program "$program" "$option"
if [ -n "$bare" ]; then
  measure "bare loop" "$bare"
fi
