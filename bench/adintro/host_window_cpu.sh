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
  measure_cpu "$child" "$seconds"
  DISPLAY=$display xdotool windowfocus --sync "$window" key Escape
  sleep 0.5
  if kill -0 "$child" 2>/dev/null; then
    DISPLAY=$display xdotool windowfocus --sync "$window" key space
  fi
  status=0
  wait "$child" || status=$?
  printf "%-10s %s%% of a core, Xvfb %s%%, over %s s at %s; exit status %d\n" \
    "$label:" "$program_share" "$server_share" "$seconds" "$size" "$status"
}

measure program "$program" "$option"
if [ -n "$bare" ]; then
  measure "bare loop" "$bare"
fi
