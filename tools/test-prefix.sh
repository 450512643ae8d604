# Sourced by the package tests (package-test.sh, setup-test.sh), which each
# try a download in a fresh Wine prefix of their own. Sets run (wine-run.sh).
run=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-run.sh

# new_work WORK: WORK made anew and empty; the prefix a former run left in
# it (WORK/wine, then $state) is stopped first. The prefixes of the package
# tests are clones of the checkout's one template, as every test's is
# (wine-run.sh).
new_work() {
  state=$1/wine
  if [ -d "$state" ]; then "$run" "$state" --teardown; fi
  rm -rf "$1"
  mkdir -p "$1"
}

# start_prefix: a new prefix and display in $state, stopped when the test
# ends. A passed test's prefix is deleted (each holds 700 MB); a failed one's
# stays, to be looked into.
start_prefix() {
  trap 'passed=$?; "$run" "$state" --teardown >/dev/null 2>&1 || true
        if [ "$passed" = 0 ]; then rm -rf "$state/prefix"; fi' EXIT
  "$run" "$state" --setup
  if [ -z "${DISPLAY:-}" ]; then export DISPLAY=":$(cat "$state/display")"; fi
}
