#!/usr/bin/env bash
# Sets up this machine, builds everything natively (sanitizers) and for
# Windows, builds the release and its packages, and runs all tests: native
# ones directly, Windows ones and the packages under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset win >/dev/null
cmake --build --preset win -j "$jobs"
# The release build, its zip and its setup, which the tests of build/release
# try out.
TOLVANE_SETUP_DONE=1 bash scripts/package.sh

# One CTest run over the three builds, so one summary closes the output.
cat > build/CTestTestfile.cmake <<'EOT'
subdirs("native")
subdirs("win")
subdirs("release")
EOT
ctest --test-dir build --output-on-failure -j "$jobs" "$@"
