#!/usr/bin/env bash
# Tries the release package as a user gets it:
#
#   package-test.sh ZIP WORK_DIR DEMO_DRIVER SCRIPTS_DIR OBJDUMP
#
# unpacks ZIP into a fresh WORK_DIR, checks that it holds one folder with
# exactly the programs, README.txt (Windows line ends) and the demo scripts,
# and that the programs are stripped; then starts that folder's Tolvane.exe
# in a fresh Wine prefix (nothing of the build, no setting) and lets the demo
# driver play Decompile, Compile and Unpack in its window. The Decompile
# must give back level1.txt byte for byte (SCRIPTS_DIR holds the sources).
set -euo pipefail

zip=$1 work=$2 driver=$3 scripts=$4 objdump=$5
source "$(dirname "$0")/test-prefix.sh"
fail() { echo "package-test: $*" >&2; exit 1; }

[ -f "$zip" ] || fail "no package $zip (make it with scripts/package.sh)"
new_work "$work"
mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip")

name=$(basename "$zip" .zip)
folder=$work/unpacked/$name
[ "$(ls -A "$work/unpacked")" = "$name" ] || fail "the zip does not hold just the folder $name: $(ls -A "$work/unpacked")"
want="README.txt Tolvane.exe credits.txt intro.txt level1.qb level2.qb qarn.exe qb_scripts.prx"
got=$(cd "$folder" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | tr '\n' ' ')
[ "$got" = "$want " ] || fail "the folder holds [$got], not [$want]"
lines=$(wc -l <"$folder/README.txt")
crlf=$(grep -c $'\r$' "$folder/README.txt" || true)
[ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "README.txt: $crlf of $lines lines end in CR LF"
for exe in Tolvane.exe qarn.exe; do
  if "$objdump" -h "$folder/$exe" | grep -q '\.debug'; then fail "$exe is not stripped"; fi
done

start_prefix
(cd "$folder" && exec "$run" "$state" Tolvane.exe) &
"$run" "$state" "$driver" || fail "the demo driver did not finish its jobs"
cmp "$folder/level1.txt" "$scripts/level1.txt" || fail "Decompile did not give level1.txt back"
echo "package-test: $name unpacked, started, and Decompile, Compile and Unpack done with what it holds"
