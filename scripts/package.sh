#!/usr/bin/env bash
# Builds the release (optimised, stripped: build/release) and makes the
# package with CPack: build/release/Tolvane-<version>-win64.zip, holding
# Tolvane.exe, qarn.exe, the demo scripts and README.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${TOLVANE_SETUP_DONE:-}" = 1 ] || bash scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
(cd build/release && cpack -C Release --config CPackConfig.cmake >/dev/null)
ls build/release/Tolvane-*-win64.zip
