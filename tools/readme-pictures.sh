#!/usr/bin/env bash
# Remakes the README's pictures of appgen: runs it without a display on a file of key bytes
# (appgen --screenshot FILE.png --keys FILE) in a scratch folder, so that the pictures show
# our own text font. Writes docs/file-name-page.png and docs/main-menu.png. Then the intro as
# a 16-colour terminal shows it (docs/adintro-16-colours.png): terminal_still encodes the
# still's frame as the pixel terminal does and reads the bytes back through the tests' libvterm
# view, so it is built in a second build folder that has the tests.
# (tools/screendump still exports a screen as an 80-column .BIN for scene viewers.)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build/pictures"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_TESTS=OFF -DTAVIK_BENCH=OFF >/dev/null
cmake --build "$build" --target appgen >/dev/null
mkdir -p "$top/docs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
enter=$'\r'
down=$'\e[B'
general=$(printf "$enter%.0s" $(seq 20))
printf '%s' 'QUILL.APP' >"$scratch/file-name-page.keys"
printf '%s' "QUILL.APP$enter$general$down$down" >"$scratch/main-menu.keys"
for picture in file-name-page main-menu; do
  (cd "$scratch" && "$build/appgen/appgen" --screenshot "$top/docs/$picture.png" \
    --keys "$scratch/$picture.keys")
done
tests_build="$top/build/pictures-tests"
cmake -S "$top" -B "$tests_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVIK_BENCH=OFF >/dev/null
cmake --build "$tests_build" --target terminal_still >/dev/null
"$tests_build/tests/support/terminal_still" "$top/docs/adintro-16-colours.png" 16
echo "wrote docs/file-name-page.png docs/main-menu.png docs/adintro-16-colours.png"
