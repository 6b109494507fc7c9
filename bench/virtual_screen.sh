# Sourced by the window CPU scripts: a virtual X screen of their own and a CPU clock.
#   start_virtual_screen WIDTHxHEIGHT  sets work (a scratch folder), server (Xvfb's pid) and
#                                      display; both are cleaned up at exit
#   measure_cpu PID SECONDS            waits SECONDS and sets program_share and server_share:
#                                      the CPU time (user + system) the process and Xvfb took
#                                      meanwhile, in percent of one core
# A missing Xvfb or xdotool ends the calling script with a skip line and status 0.
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skip: $tool is not installed"; exit 0; }
done
ticks=$(getconf CLK_TCK)

start_virtual_screen() {
  work=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  display=":$(cat "$work/display")"
}

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure_cpu() {
  program_start=$(cpu_ticks "$1")
  server_start=$(cpu_ticks "$server")
  sleep "$2"
  program_end=$(cpu_ticks "$1")
  server_end=$(cpu_ticks "$server")
  share() { awk -v d="$1" -v t="$ticks" -v n="$2" 'BEGIN { printf "%.2f", 100 * d / t / n }'; }
  program_share=$(share $((program_end - program_start)) "$2")
  server_share=$(share $((server_end - server_start)) "$2")
}
