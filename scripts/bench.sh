#!/usr/bin/env bash
# Builds and runs every benchmark: the native ones optimised (build/bench),
# the Windows ones under Wine (build/win). Figures go to standard output.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake --preset bench >/dev/null && cmake --build --preset bench -j "$jobs"
cmake --preset win >/dev/null && cmake --build --preset win -j "$jobs"

filter=${1:-}
for b in build/bench/bin/bench_*; do
  [ -x "$b" ] || continue
  [[ -z "$filter" || "$b" == *"$filter"* ]] || continue
  echo "== $(basename "$b") (native)"
  "$b"
done
state=$PWD/build/win/wine-bench
tools/wine-run.sh "$state" --setup
for b in build/win/bin/bench_*.exe; do
  [ -f "$b" ] || continue
  [[ -z "$filter" || "$b" == *"$filter"* ]] || continue
  echo "== $(basename "$b") (Windows, under Wine)"
  (cd build/win/bin && "$OLDPWD/tools/wine-run.sh" "$state" "$(basename "$b")")
done
tools/wine-run.sh "$state" --teardown
