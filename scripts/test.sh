#!/usr/bin/env bash
# Sets up this machine, builds everything natively (sanitizers) and for
# Windows, and runs all tests: native ones directly, Windows ones under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset win >/dev/null
cmake --build --preset win -j "$jobs"

# One CTest run over both builds, so one summary closes the output.
cat > build/CTestTestfile.cmake <<'EOT'
subdirs("native")
subdirs("win")
EOT
ctest --test-dir build --output-on-failure -j "$jobs" "$@"
