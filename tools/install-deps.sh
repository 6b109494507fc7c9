#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with --tests, what the tests need; with
# --package, what tools/package-check.sh needs to make and check the .deb).
# As root it installs them directly, otherwise through sudo; where neither works it prints
# the one apt-get line to run and fails.
#
# Debian 12's luit package (version 2, which knows code page 437) breaks its x11-utils, whose
# own luit 1 does not: with --tests, luit 2 is unpacked from its package into
# build/debian-tools/luit for the telnet service test, and the installed packages stay as
# they are.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

build_packages=(ninja-build pkg-config libpng-dev libsdl2-dev libtomlplusplus-dev)
test_packages=(x11-utils libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev
               xvfb xauth xdotool x11-apps ansilove telnet systemd)
# tools/caller-sandbox.sh: the telnet unit's sandbox for the sandbox tests, and strace for
# the system calls that the unit's filter must allow.
test_packages+=(bubblewrap strace)
# The terminal database the abilities tests read (xterm, screen, tmux, linux, vt100, vt220, ansi).
test_packages+=(ncurses-base)
# bench/appgen/startup_memory_measure.py: the door it compares idle callers with.
test_packages+=(socat dialog)
# tests/programs/launchers_test.cpp: the desktop entries validated.
test_packages+=(desktop-file-utils)
# The window tests' full screen under a window manager.
test_packages+=(openbox)
# The web page: its compiler, the browsers its tests drive (Chromium; WebKitGTK through its
# WebDriver, under Xvfb); npm where node came without it.
web_packages=(emscripten chromium webkit2gtk-driver)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
package_packages=(dpkg-dev lintian desktop-file-utils mandoc groff-base man-db systemd)

wanted=("${build_packages[@]}")
unpack_luit=false
for option in "$@"; do
  case "$option" in
    --tests) wanted+=("${test_packages[@]}" "${web_packages[@]}"); unpack_luit=true ;;
    --package) wanted+=("${package_packages[@]}") ;;
  esac
done

# luit 2 from its package, unpacked; apt-get download needs no root.
unpack_luit() {
  local target="$top/build/debian-tools/luit"
  [ -x "$target/usr/bin/luit" ] && return 0
  local work
  work=$(mktemp -d)
  # The package lists may be missing on a new machine: as root, fetch them once and retry.
  if ! (cd "$work" && apt-get download luit >/dev/null 2>&1) &&
     ! { [ "$(id -u)" -eq 0 ] &&
         apt-get -o DPkg::Lock::Timeout=600 update -qq >/dev/null 2>&1 &&
         (cd "$work" && apt-get download luit >/dev/null 2>&1); }; then
    echo "Cannot download Debian's luit package (the telnet service test will skip)." >&2
    rm -rf "$work"
    return 0
  fi
  mkdir -p "$target"
  dpkg-deb -x "$work"/luit_*.deb "$target"
  rm -rf "$work"
}

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
if [ ${#missing[@]} -eq 0 ]; then
  if $unpack_luit; then unpack_luit; fi
  exit 0
fi

line="apt-get -o DPkg::Lock::Timeout=600 install -y ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || [ -t 0 ]; }; then
  as_root=(sudo)
else
  echo "Some packages are missing. Please run, as root:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
echo "Installing: ${missing[*]}" >&2
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
  "${missing[@]}" >/dev/null
if $unpack_luit; then unpack_luit; fi
