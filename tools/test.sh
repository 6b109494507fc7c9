#!/usr/bin/env bash
# Builds everything and runs every test: the dev build, the sanitizer build (AddressSanitizer
# and UBSan) and the libFuzzer build, each through its CMake preset; then, for each host, a
# build with that host's folder and its tests deleted and its switch off, running every test;
# then the web page in a browser.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
tools/install-deps.sh --tests
for preset in dev asan fuzz; do
  echo "== $preset"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
  ctest --preset "$preset"
done
tools/host-deletion-check.sh
tools/package-check.sh
echo "== web"
tools/web-test.sh
