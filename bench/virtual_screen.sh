# Sourced by the window CPU scripts: a virtual X screen of their own and a CPU clock.
#   start_virtual_screen WIDTHxHEIGHT  sets work (a scratch folder), server (Xvfb's pid) and
#                                      display; both are cleaned up at exit
#   cpu_ticks PID                      user + system clock ticks of a process so far
#   ticks                              clock ticks per second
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
