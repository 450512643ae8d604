#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the tests need and
# this machine lacks. Does nothing (quickly) when everything is there.
set -euo pipefail

packages=(
  cmake g++ make                 # native build
  googletest libbenchmark-dev    # GoogleTest sources, Google Benchmark
  g++-mingw-w64-x86-64           # the Windows cross compiler
  wine wine64 fonts-wine         # runs the Windows programs and tests
  xvfb                           # a virtual display for windows in tests
  imagemagick                    # screenshots of the window; draws the icon
  nsis                           # makensis, for CPack's setup (scripts/package.sh)
  util-linux                     # flock, for the shared Wine prefix
  locales                        # localedef: a Japanese locale for one test
  libdtl-dev                     # dtl, the header-only diff library (the differences dialog)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
# With their recommended packages: Wine's X11 driver loads several of them.
$sudo apt-get install -y -q "${missing[@]}"
