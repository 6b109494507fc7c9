#!/bin/sh
# CPU use of the intro in a 640x480 window under Xvfb: the program's own CPU time (user +
# system, from /proc) over a measuring period after start-up, as a share of one core, and
# the X server's. Ends the intro with Escape (xdotool) and checks it left with status 0.
#   host_window_cpu.sh PROGRAM [seconds] [window option]
set -eu
program=${1:?usage: host_window_cpu.sh PROGRAM [seconds] [option]}
seconds=${2:-10}
option=${3:---window}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is not installed"; exit 0; }
done
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=":$(cat "$work/display")"

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

DISPLAY=$display "$program" "$option" >"$work/out" 2>"$work/err" &
child=$!
sleep 2
window=$(DISPLAY=$display xdotool search --name Tavik | head -n 1)
program_start=$(cpu_ticks "$child")
server_start=$(cpu_ticks "$server")
sleep "$seconds"
program_end=$(cpu_ticks "$child")
server_end=$(cpu_ticks "$server")
DISPLAY=$display xdotool windowfocus --sync "$window" key Escape
status=0
wait "$child" || status=$?

awk -v p=$((program_end - program_start)) -v s=$((server_end - server_start)) \
    -v t="$ticks" -v n="$seconds" 'BEGIN {
  printf "program: %.1f%% of a core over %d s\n", 100 * p / t / n, n
  printf "Xvfb:    %.1f%% of a core\n", 100 * s / t / n
}'
echo "exit status $status; credit: $(sed 's/\x1b\[[0-9;]*m//g' "$work/out")"
