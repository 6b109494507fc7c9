#!/usr/bin/env bash
# Remakes the README's pictures: runs appgen on the headless host with a script of keys
# (tools/screendump), dumps the emulated screen as an 80-column .BIN and renders it with
# ansilove. Writes docs/file-name-page.png and docs/main-menu.png.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/pictures"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF -DTAVIK_BENCH=OFF >/dev/null
cmake --build "$build" --target screendump >/dev/null
mkdir -p "$top/docs"
general='{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}{Enter}'
"$build/tools/screendump/screendump" 'QUILL.APP' "$build/file-name-page.bin"
"$build/tools/screendump/screendump" "QUILL.APP{Enter}$general$general{Down}{Down}" "$build/main-menu.bin"
for picture in file-name-page main-menu; do
  ansilove -c 80 -o "$top/docs/$picture.png" "$build/$picture.bin" >/dev/null
done
echo "wrote docs/file-name-page.png docs/main-menu.png"
