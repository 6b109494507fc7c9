#!/usr/bin/env bash
# Installs the Debian packages the build needs (and, with --tests, what the tests need; with
# --package, what tools/package-check.sh needs to make and check the .deb).
# As root it installs them directly, otherwise through sudo; where neither works it prints
# the one apt-get line to run and fails.
set -euo pipefail

build_packages=(ninja-build pkg-config libpng-dev libsdl2-dev)
test_packages=(x11-utils libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang libclang-rt-14-dev
               xvfb xauth xdotool x11-apps ansilove)
# The web page: its compiler, the browser its tests drive; npm where node came without it.
web_packages=(emscripten chromium)
command -v npm >/dev/null 2>&1 || web_packages+=(npm)
package_packages=(dpkg-dev lintian desktop-file-utils mandoc groff-base man-db)

wanted=("${build_packages[@]}")
for option in "$@"; do
  case "$option" in
    --tests) wanted+=("${test_packages[@]}" "${web_packages[@]}") ;;
    --package) wanted+=("${package_packages[@]}") ;;
  esac
done

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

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
