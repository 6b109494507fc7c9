#!/bin/sh
# CPU use of a program that waits for a key in a window under Xvfb (appgen on its first
# page): its own CPU time (user + system, from /proc) over the measuring period, as a share
# of one core, and the X server's; the cursor blinks meanwhile, so the window is redrawn
# about 4.4 times a second. Then SIGTERM, which ends it as the signal does (status 143).
#   window_wait_cpu.sh SECONDS COMMAND [ARGUMENT...]
#   e.g. window_wait_cpu.sh 10 build/release/appgen/appgen --window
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
measure_cpu "$child" "$seconds"
kill -TERM "$child" # SDL takes it as a close
status=0
wait "$child" || status=$?
printf "waiting: %s%% of a core, Xvfb %s%%, over %s s; exit status %d\n" \
  "$program_share" "$server_share" "$seconds" "$status"
