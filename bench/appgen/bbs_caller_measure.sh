#!/usr/bin/env bash
# What an idle telnet caller costs the board: appgen runs as a telnet service under
# systemd-socket-activate on the loopback, CALLERS connections are opened and left without a
# key on the first page, and for each caller process this prints the CPU it used over
# SECONDS (it must block: the target is at most 1% of a core) and its memory (RSS, and PSS,
# which counts the shared library pages once among the callers). Exits 1 when an idle
# caller spins. startup_memory_measure.py beside it measures start-up, a caller's private
# memory, and the PSS of many callers against as many doors of socat and dialog.
#
#   bench/appgen/bbs_caller_measure.sh [APPGEN] [CALLERS] [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
appgen=${1:-$top/build/release/appgen/appgen}
callers=${2:-4}
seconds=${3:-5}
[ -x "$appgen" ] || { echo "no appgen at $appgen (build the release preset)" >&2; exit 2; }
command -v systemd-socket-activate >/dev/null || { echo "needs systemd-socket-activate" >&2; exit 2; }

work=$(mktemp -d)
port=$(( 20000 + RANDOM % 20000 ))
systemd-socket-activate --inetd -l "127.0.0.1:$port" -a "$appgen" --telnet --forms "$work" \
  --log "$work/callers.log" 2>"$work/activator.log" &
activator=$!
cleanup() {
  for fd in $(seq 10 $((9 + callers))); do eval "exec $fd>&-" 2>/dev/null || true; done
  kill "$activator" 2>/dev/null || true
  wait "$activator" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for _ in $(seq 50); do grep -q Listening "$work/activator.log" 2>/dev/null && break; sleep 0.1; done

# Each caller: a connection held open on a descriptor of this shell, never read; written only
# the answer to the cursor-position question (CSI 6n), as a terminal sends it.
for fd in $(seq 10 $((9 + callers))); do
  eval "exec $fd<>/dev/tcp/127.0.0.1/$port"
  printf '\033[1;1R' >&"$fd"
done
sleep 1
mapfile -t pids < <(pgrep -P "$activator" || true)
[ ${#pids[@]} -eq "$callers" ] || { echo "expected $callers callers, found ${#pids[@]}" >&2; exit 2; }

ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
declare -A before
for pid in "${pids[@]}"; do before[$pid]=$(cpu_ticks "$pid"); done
sleep "$seconds"
spinning=0
printf '%-8s %12s %10s %10s\n' caller "CPU %" "RSS KiB" "PSS KiB"
for pid in "${pids[@]}"; do
  used=$(( $(cpu_ticks "$pid") - before[$pid] ))
  share=$(awk -v t="$used" -v hz="$ticks" -v s="$seconds" 'BEGIN {printf "%.3f", 100 * t / hz / s}')
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
  printf '%-8s %12s %10s %10s\n' "$pid" "$share" "$rss" "$pss"
  awk -v p="$share" 'BEGIN {exit !(p > 1.0)}' && spinning=1
done
if [ "$spinning" -ne 0 ]; then
  echo "MISSED: an idle caller used more than 1% of a core" >&2
  exit 1
fi
echo "met: idle callers block (at most 1% of a core each over ${seconds} s)"
