#!/bin/sh
# CPU use of a program that waits for a key in a window under Xvfb (appgen on its first
# page): its own CPU time (user + system, from /proc) over the measuring period, as a share
# of one core, and the X server's; the cursor blinks meanwhile, so the window is redrawn
# about 4.4 times a second. Then SIGTERM, which SDL turns into a close (appgen ends as on a
# hang-up, status 2).
#   window_wait_cpu.sh SECONDS COMMAND [ARGUMENT...]
#   e.g. window_wait_cpu.sh 10 build/release/appgen/appgen --window
#        window_wait_cpu.sh 10 build/release/tests/platform/window/appgen_window /tmp
set -eu
seconds=${1:?usage: window_wait_cpu.sh SECONDS COMMAND [ARGUMENT...]}
shift
program=$(realpath "$1") # it runs in a scratch folder, where the form would go
shift
. "$(dirname "$0")/../virtual_screen.sh"
start_virtual_screen 1280x800

(cd "$work" && DISPLAY=$display exec "$program" "$@" >"$work/out" 2>"$work/err") &
child=$!
sleep 2
program_start=$(cpu_ticks "$child")
server_start=$(cpu_ticks "$server")
sleep "$seconds"
program_end=$(cpu_ticks "$child")
server_end=$(cpu_ticks "$server")
kill -TERM "$child" # SDL takes it as a close
status=0
wait "$child" || status=$?
awk -v p=$((program_end - program_start)) -v s=$((server_end - server_start)) \
    -v t="$ticks" -v n="$seconds" -v e="$status" 'BEGIN {
  printf "waiting: %.2f%% of a core, Xvfb %.2f%%, over %d s; exit status %d\n",
         100 * p / t / n, 100 * s / t / n, n, e
}'
