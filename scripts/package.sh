#!/usr/bin/env bash
# Builds the release (optimised, stripped: build/release) and makes the
# packages with CPack (packaging/CMakeLists.txt), in build/release:
#   Tolvane-<version>-win64.zip        one folder holding Tolvane.exe,
#                                      qarn.exe, the demo scripts, README.txt;
#   Tolvane-<version>-win64-setup.exe  the per-user setup (NSIS) of the same.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${TOLVANE_SETUP_DONE:-}" = 1 ] || bash scripts/setup.sh

cmake --preset release >/dev/null
# Under scripts/test.sh's make (scripts/builds.mk) the jobs come from its
# jobserver, shared with the other builds; a -j here would take a set of its own.
parallel=(-j "$(nproc)")
if [[ " ${MAKEFLAGS:-} " == *" --jobserver-auth="* ]]; then parallel=(); fi
cmake --build --preset release "${parallel[@]}"
(cd build/release && cpack -C Release --config CPackConfig.cmake >/dev/null)
ls -l build/release/Tolvane-*-win64.zip build/release/Tolvane-*-win64-setup.exe
