#!/usr/bin/env bash
# Checks the installation and the Debian package, from the release build:
#   - the installed programs run and report the project's version;
#   - `cmake --install --prefix /usr` into a staging folder puts exactly the files of
#     packaging/installed-files.txt in place, with their modes;
#   - the icons are square RGBA PNGs of the size their folder names;
#   - the desktop entries pass desktop-file-validate, and name installed icons and programs;
#   - the manual pages lint clean (mandoc, groff) and man renders them without a warning;
#   - the telnet service's unit has an exposure of at most 1.5 in `systemd-analyze security`;
#   - cpack makes tavik_VERSION_ARCH.deb holding the same files, owned by root, with the
#     section, version and the shared-library dependencies dpkg-shlibdeps found, and, with
#     the window host, SDL2 and Xlib, which the window host loads only when a window opens
#     (so the programs link neither: they are no NEEDED entry of theirs), and no maintainer
#     script, so that the systemd units are installed but not enabled;
#   - with the window host, the installed adintro opens its window under Xvfb;
#   - the changelog's newest entry is the project's version;
#   - lintian finds no error in the .deb (its warnings and notes are printed).
# Needs no terminal and no display; runs as root (or installs its packages through sudo).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
unset DISPLAY WAYLAND_DISPLAY
tools/install-deps.sh --tests --package

build=build/release
work=$build/package-check
expected=packaging/installed-files.txt
passed=0
failed=0

pass() {
  echo "   ok: $1"
  passed=$((passed + 1))
}
fail() {
  echo "   FAILED: $1"
  failed=$((failed + 1))
}
# check DESCRIPTION COMMAND...: the command's success is the check's.
check() {
  local description=$1
  shift
  if "$@"; then pass "$description"; else fail "$description"; fi
}

echo "== package: release build"
cmake --preset release >/dev/null
cmake --build --preset release
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
architecture=$(dpkg --print-architecture)
bindir=$(sed -n 's/^TAVIK_INSTALL_BINDIR:STRING=//p' "$build/CMakeCache.txt")
echo "   version $version, architecture $architecture, programs in /usr/$bindir"

rm -rf "$work"
mkdir -p "$work"
stage=$work/stage
listing() { grep -v '^#' "$expected"; }

echo "== package: cmake --install --prefix /usr into $stage"
DESTDIR="$top/$stage" cmake --install "$build" --prefix /usr >/dev/null
(cd "$stage" && find . -type f -printf '%M %P\n' | LC_ALL=C sort -k2) >"$work/installed.txt"
check "installed files and modes are those of $expected" \
  diff -u <(listing) "$work/installed.txt"

reports_version() {
  local first
  first=$("$stage/usr/$bindir/$1" --version </dev/null | head -n 1)
  echo "   $1 --version: $first"
  [[ "$first" == *"$version"* ]]
}
for program in appgen adintro; do
  check "installed $program runs and reports $version" reports_version "$program"
done

window_host=$(sed -n 's/^TAVIK_HOST_WINDOW:BOOL=//p' "$build/CMakeCache.txt")
# The window host's libraries are loaded with dlopen, never linked.
links_no_display_library() {
  local needed
  needed=$(objdump -p "$stage/usr/$bindir/$1" | awk '$1 == "NEEDED" {print $2}')
  echo "   $1 links: $(echo $needed)"
  ! grep -Eq 'SDL|X11|xcb|wayland|pulse|asound' <<<"$needed"
}
# Runs until it is stopped (timeout's 124) only when its window opened; no window ends it
# with status 2 at once.
opens_window() {
  local status=0
  timeout 3 xvfb-run -a "$stage/usr/$bindir/adintro" --window </dev/null >/dev/null 2>&1 ||
    status=$?
  [ "$status" -eq 124 ]
}
for program in appgen adintro; do
  check "installed $program links no SDL, X11, Wayland or audio library" \
    links_no_display_library "$program"
done
if [ "$window_host" = ON ]; then
  check "installed adintro --window opens its window (SDL2 loaded at run time)" opens_window
fi

# PNG: bytes 16-23 are the width and height (big-endian), byte 25 the colour type (6: RGBA).
icon_matches_folder() {
  local icon=$1 size header
  size=${icon#*/hicolor/}
  size=${size%%x*}
  read -r -a header < <(od -An -tu1 -j16 -N10 "$icon")
  local width=$(((header[0] << 24) | (header[1] << 16) | (header[2] << 8) | header[3]))
  local height=$(((header[4] << 24) | (header[5] << 16) | (header[6] << 8) | header[7]))
  [ "$width" -eq "$size" ] && [ "$height" -eq "$size" ] && [ "${header[9]}" -eq 6 ]
}
for icon in "$stage"/usr/share/icons/hicolor/*x*/apps/adintro.png; do
  check "${icon#"$stage"/} is an RGBA PNG of its folder's size" icon_matches_folder "$icon"
done

echo "== package: desktop entries"
# The entry's Icon= is an installed icon of the hicolor theme, and the first word of its Exec=
# an installed program.
icon_installed() {
  local icon
  icon=$(sed -n 's/^Icon=//p' "$1")
  compgen -G "$stage/usr/share/icons/hicolor/*/apps/$icon.*" >/dev/null
}
exec_installed() {
  local program
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$1" | head -n 1)
  [ -x "$stage/usr/$bindir/$program" ]
}
for entry in "$stage"/usr/share/applications/*.desktop; do
  check "desktop-file-validate ${entry##*/}" desktop-file-validate "$entry"
  check "${entry##*/}: its icon is installed" icon_installed "$entry"
  check "${entry##*/}: its program is installed" exec_installed "$entry"
done

echo "== package: manual pages"
# quiet COMMAND...: succeeds when the command succeeds and prints nothing at all.
quiet() {
  local output
  output=$("$@" 2>&1) || { echo "$output"; return 1; }
  [ -z "$output" ] || { echo "$output"; return 1; }
}
# man's warnings go to standard error; the page itself is not wanted here.
renders_quietly() {
  local warnings
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -P cat -l "$1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}
for page in "$stage"/usr/share/man/man6/*.6.gz; do
  name=${page##*/}
  name=${name%.gz}
  zcat "$page" >"$work/$name"
  check "mandoc -T lint $name" quiet mandoc -T lint -W style "$work/$name"
  check "groff -ww -z -man $name" quiet groff -ww -z -man "$work/$name"
  check "man -l $name renders without a warning" renders_quietly "$page"
done

echo "== package: systemd units"
max_exposure=1.5
# The overall exposure level systemd-analyze gives the unit, at most max_exposure.
exposure_at_most() {
  local level
  level=$(systemd-analyze security --offline=true "$1" 2>&1 |
    sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
  echo "   exposure of ${1##*/}: ${level:-none}"
  [ -n "$level" ] && awk -v level="$level" -v most="$2" 'BEGIN { exit !(level <= most) }'
}
check "appgen-telnet@.service has an exposure of at most $max_exposure" \
  exposure_at_most "$stage/usr/lib/systemd/system/appgen-telnet@.service" "$max_exposure"

echo "== package: the changelog"
newest=$(dpkg-parsechangelog -l packaging/changelog -S Version)
check "packaging/changelog's newest entry is $version (it is $newest)" [ "$newest" = "$version" ]

echo "== package: cpack -G DEB"
rm -f "$build"/tavik_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$build/tavik_${version}_${architecture}.deb
check "cpack made ${deb##*/}" test -f "$deb"
if [ -f "$deb" ]; then
  dpkg-deb -c "$deb" >"$work/deb-contents.txt"
  awk '$1 !~ /^d/ { sub("^\\./", "", $6); print $1, $6 }' "$work/deb-contents.txt" |
    LC_ALL=C sort -k2 >"$work/deb-files.txt"
  check "the .deb holds the files and modes of $expected" \
    diff -u <(listing) "$work/deb-files.txt"
  check "every entry of the .deb is owned by root/root" \
    test -z "$(awk '$2 != "root/root"' "$work/deb-contents.txt")"
  # Installed, never enabled: no maintainer script, no link into /etc.
  check "the .deb has no maintainer script and enables no unit" \
    test -z "$(dpkg-deb -I "$deb" | grep -E '^ +[0-9]+ bytes, +[0-9]+ lines .* (pre|post)(inst|rm)')$(grep ' ./etc/' "$work/deb-contents.txt")"
  section=$(dpkg-deb -f "$deb" Section)
  check "Section is misc (it is $section)" [ "$section" = misc ]
  package_version=$(dpkg-deb -f "$deb" Version)
  check "Version is $version (it is $package_version)" [ "$package_version" = "$version" ]
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "   Depends: $depends"
  for library in libc6 libpng16-16; do
    check "Depends names $library (from dpkg-shlibdeps)" grep -q "\b$library (" <<<"$depends"
  done
  if [ "$window_host" = ON ]; then
    for library in libsdl2-2.0-0 libx11-6; do
      check "Depends names $library (loaded by the window host)" grep -q "\b$library (" <<<"$depends"
    done
  fi

  echo "== package: lintian"
  # lintian warns when it runs as root; that line is not about the package.
  lintian --fail-on none --display-info "$deb" 2>&1 | grep -v '^running with root' |
    tee "$work/lintian.txt" || true
  check "lintian reports no error" test -z "$(grep '^E:' "$work/lintian.txt")"
fi

echo "package-check: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
