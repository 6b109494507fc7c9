#!/usr/bin/env bash
# Builds appgen and adintro (release) and starts appgen in this terminal. The form is written to the
# current folder. Arguments go to appgen (--help, --version).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-deps.sh"
cmake -S "$top" -B "$top/build/run" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DTAVIK_TESTS=OFF -DTAVIK_BENCH=OFF >/dev/null
cmake --build "$top/build/run" --target appgen adintro >/dev/null
exec "$top/build/run/appgen/appgen" "$@"
