#!/usr/bin/env bash
# Sets up this machine, builds everything natively (sanitizers), for Windows
# and the release with its packages, and runs all tests: native ones
# directly, Windows ones and the packages under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
began=$SECONDS
# The three builds side by side, sharing $jobs jobs (scripts/builds.mk): one
# after another (22, 83 and 35 s on 15 cores) they left cores idle while the
# Windows build linked its test programs and the release waited for its
# demo's Wine prefix.
make -s -j "$jobs" -f scripts/builds.mk
built=$SECONDS

# One CTest run over the three builds, so one summary closes the output.
cat > build/CTestTestfile.cmake <<'EOT'
subdirs("native")
subdirs("win")
subdirs("release")
EOT
rc=0
ctest --test-dir build --output-on-failure -j "$jobs" "$@" || rc=$?
echo "test.sh: the builds took $((built - began)) s, the tests $((SECONDS - built)) s"
exit "$rc"
