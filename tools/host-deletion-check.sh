#!/usr/bin/env bash
# Every host can be switched off and deleted with its tests: for each host, export the tree,
# delete platform/<host> and tests/platform/<host>, configure with TAVIK_HOST_<HOST>=OFF,
# build (the benchmarks too, which are built and never run) and run every ctest test. A plain
# debug build without sanitizers or the fuzzer; the browser run (tools/web-test.sh) is not
# part of it. One build tree per host, removed when its run ends.
#
#   tools/host-deletion-check.sh [host...]   (default: every host)
#
# Every host is checked even after one fails; the failed ones are listed at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# The trees and their builds live in the build folder, which git ignores.
work="$top/build/host-deletion"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
jobs=${TAVIK_JOBS:-$(nproc)} # a shared machine may ask for fewer

hosts=(terminal window pixel_terminal bbs web)
[ $# -eq 0 ] || hosts=("$@")

# The files git knows and the untracked ones it does not ignore, as they are now.
export_tree() {
  mkdir -p "$1"
  git -C "$top" ls-files -z --cached --others --exclude-standard |
    (cd "$top" && xargs -0 tar -cf - --ignore-failed-read 2>/dev/null) | tar -xf - -C "$1"
}

check_host() {
  local host=$1 tree="$work/$1"
  local option="TAVIK_HOST_${host^^}"
  [ -d "$top/platform/$host" ] || { echo "no host named $host" >&2; return 1; }
  echo "== without platform/$host and tests/platform/$host ($option=OFF)"
  export_tree "$tree"
  rm -rf "$tree/platform/$host" "$tree/tests/platform/$host"
  # The telnet service test runs luit from the build folder (tools/install-deps.sh --tests).
  if [ -d "$top/build/debian-tools" ]; then
    mkdir -p "$tree/build" && cp -a "$top/build/debian-tools" "$tree/build/"
  fi
  cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-D$option=OFF" >/dev/null &&
    cmake --build "$tree/build" -j "$jobs" &&
    ctest --test-dir "$tree/build" --output-on-failure --timeout 600 -j "$jobs"
}

failed=()
for host in "${hosts[@]}"; do
  SECONDS=0
  if check_host "$host"; then
    echo "== without $host: passed in ${SECONDS} s"
  else
    echo "== without $host: FAILED after ${SECONDS} s"
    failed+=("$host")
  fi
  rm -rf "${work:?}/$host"
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "== the build or tests fail without: ${failed[*]}" >&2
  exit 1
fi
