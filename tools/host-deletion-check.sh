#!/usr/bin/env bash
# Every host can be switched off and its folder deleted: for each host, export the tree,
# delete the host's folder, configure with its switch off, build, and run the headless tests.
# A plain debug build without benchmarks, sanitizers or the fuzzer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

hosts=(terminal window pixel_terminal bbs web)
for host in "${hosts[@]}"; do
  option="TAVIK_HOST_${host^^}"
  tree="$work/$host"
  echo "== without platform/$host ($option=OFF)"
  mkdir -p "$tree"
  git -C "$top" ls-files -z --cached --others --exclude-standard |
    (cd "$top" && xargs -0 tar -cf - --ignore-failed-read 2>/dev/null) | tar -xf - -C "$tree"
  rm -rf "$tree/platform/$host"
  cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTAVIK_BENCH=OFF "-D$option=OFF" >/dev/null
  cmake --build "$tree/build"
  ctest --test-dir "$tree/build" -L headless --output-on-failure -j "$(nproc)"
  rm -rf "$tree"
done
