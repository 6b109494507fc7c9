#!/usr/bin/env bash
# The web page's tests: builds the site (web preset, Emscripten) and what the tests compare
# it with (the dev preset's reference tool and adintro), installs the pinned test driver
# from tests/web/package-lock.json, and runs the browser tests with node's test runner:
# Chromium's, then the checks that run in every engine (Chromium and WebKitGTK, engines.mjs).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
cmake --preset web >/dev/null
cmake --build --preset web
# the single-file form too, which the policy test serves (tests/web/csp.test.mjs)
cmake --preset web -B build/web-single -DTAVIK_WEB_SINGLE_FILE=ON >/dev/null
cmake --build build/web-single
[ -f build/dev/CMakeCache.txt ] || cmake --preset dev >/dev/null
cmake --build --preset dev --target web_reference adintro appgen
(cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
node --test tests/web/appgen.test.mjs tests/web/adintro.test.mjs tests/web/page.test.mjs \
  tests/web/board.test.mjs \
  tests/web/links-and-readers.test.mjs tests/web/engines.test.mjs tests/web/csp.test.mjs \
  tests/web/idle.test.mjs
