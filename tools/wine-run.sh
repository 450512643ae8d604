#!/usr/bin/env bash
# Runs a cross-built Windows program under Wine with a prefix of its own.
#
#   wine-run.sh STATE_DIR --setup      create the prefix (once) and start a virtual display
#   wine-run.sh STATE_DIR --teardown   stop the prefix's wineserver and the virtual display;
#                                      remove the prefix unless a program in it failed
#   wine-run.sh STATE_DIR PROGRAM [ARGS...]
#
# STATE_DIR (inside a build folder) holds the prefix and the display's pid, so
# nothing touches the user's own Wine setup. Every prefix is a clone of one
# template prefix (below). Creating a prefix is serialised with a lock, so
# programs started in parallel never race to create it. When
# no DISPLAY is set, the display started by --setup is used, or a private
# Xvfb for this one run.
set -euo pipefail

state=$1; shift
mkdir -p "$state"
state=$(cd "$state" && pwd)

export WINEPREFIX="$state/prefix"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64

wine_bin=$(command -v wine || command -v wine64 || echo /usr/lib/wine/wine64)

# start_xvfb PIDFILE: starts Xvfb, prints its display number once it accepts
# clients. The server picks a free display number itself (-displayfd), so
# runners starting at the same moment never share one.
start_xvfb() {
  local pidfile=$1 numberfile pid
  numberfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -dpi 96 3>"$numberfile" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 400); do
    if grep -q '[0-9]' "$numberfile" 2>/dev/null; then
      echo "$pid" >"$pidfile"
      tr -dc '0-9' <"$numberfile"
      rm -f "$numberfile"
      return 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
  rm -f "$numberfile"
  echo "wine-run: could not start Xvfb" >&2
  return 1
}

alive() { [ -f "$1" ] && kill -0 "$(cat "$1")" 2>/dev/null; }

# The wineserver outlives the program; started from here it holds none of the
# caller's pipes, so a caller waiting for the end of a program's output (CTest)
# is not kept waiting by it. Does nothing when the prefix's server already runs.
start_wineserver() { wineserver </dev/null >/dev/null 2>&1 || true; }

# make_prefix: one attempt at a new prefix; its output goes to
# $state/prefix.log, which tells why when it fails.
make_prefix() {
  mkdir -p "$WINEPREFIX"
  start_wineserver
  {
    "$wine_bin" wineboot -i || true
    # Crashes end the program with a backtrace on stderr, no dialog.
    "$wine_bin" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
  } >"$state/prefix.log" 2>&1 || return 1
  wineserver -w
}

# new_prefix: a prefix made by wineboot at $WINEPREFIX, with a second attempt:
# under a machine's full parallel load a new prefix has failed to come up now
# and then (seen once in some thirty runs); the second starts from nothing,
# and a second failure says why.
new_prefix() {
  if ! make_prefix; then
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    if ! make_prefix; then
      echo "wine-run: could not create the Wine prefix $WINEPREFIX:" >&2
      cat "$state/prefix.log" >&2
      exit 1
    fi
  fi
}

# The prefix every other one is cloned from, made once by wineboot and never
# run in, so that no test's registry reaches another's. One for the whole
# checkout, build/wine-template, or where TOLVANE_WINE_TEMPLATE says (the
# Windows build and the release build with its package tests had one each:
# 695 MB and a wineboot each).
template=${TOLVANE_WINE_TEMPLATE:-$(cd "$(dirname "$0")/.." && pwd)/build/wine-template}
mkdir -p "$template"
template=$(cd "$template" && pwd)

# clone_prefix FROM TO: a prefix as wineboot would make it, in about a second
# where wineboot takes 6 s (20 s under the suite's load), and 60 MB of disk
# where a made one takes 695 MB: the system's DLLs and programs (365 files,
# 630 MB) are hard links to the template's, which no test writes; everything
# else (the registry, the .ini files Wine rewrites in place, the users'
# folders) is a copy of its own.
clone_prefix() {
  local from=$1 to=$2
  rm -rf "$to"
  # (A copy in full where no hard link can go: a build on another disk.)
  cp -al "$from" "$to" 2>/dev/null || { rm -rf "$to"; cp -a "$from" "$to"; }
  rm -f "$to/wineserver" "$to/.tolvane-ready"
  (cd "$from" && find . -type f ! -name wineserver ! -name .tolvane-ready \
      ! \( -path './drive_c/windows/*' -size +64k \) -print0) |
    (cd "$from" && xargs -0 -r cp -p --parents --remove-destination -t "$to")
}

init_prefix() {
  [ -f "$WINEPREFIX/.tolvane-ready" ] && return 0
  exec 9>"$state/prefix.lock"
  flock 9
  if [ ! -f "$WINEPREFIX/.tolvane-ready" ]; then
    if [ "$state" = "$template" ]; then
      new_prefix
    else
      # Made under the template's own lock, once for the whole build.
      "$0" "$template" --setup-template
      clone_prefix "$template/prefix" "$WINEPREFIX"
    fi
    touch "$WINEPREFIX/.tolvane-ready"
  fi
  flock -u 9
}

case "${1:-}" in
  --setup-template)
    init_prefix
    exit 0 ;;
  --setup)
    rm -f "$state/failed"
    init_prefix
    if [ -z "${DISPLAY:-}" ] && ! alive "$state/xvfb.pid"; then
      start_xvfb "$state/xvfb.pid" >"$state/display"
    fi
    exit 0 ;;
  --teardown)
    wineserver -k 2>/dev/null || true
    if alive "$state/xvfb.pid"; then kill "$(cat "$state/xvfb.pid")" || true; fi
    rm -f "$state/xvfb.pid" "$state/display"
    # A prefix whose programs all passed goes (a clone is made again in a
    # second); one that saw a failure stays for the post-mortem, as does
    # every prefix with TOLVANE_KEEP_PREFIXES set.
    if [ ! -f "$state/failed" ] && [ -z "${TOLVANE_KEEP_PREFIXES:-}" ] && [ "$state" != "$template" ]; then
      rm -rf "$WINEPREFIX"
    fi
    exit 0 ;;
  "")
    echo "usage: wine-run.sh STATE_DIR (--setup | --teardown | PROGRAM [ARGS...])" >&2
    exit 2 ;;
esac

init_prefix
private_xvfb=""
if [ -z "${DISPLAY:-}" ]; then
  if alive "$state/xvfb.pid" && [ -s "$state/display" ]; then
    export DISPLAY=":$(cat "$state/display")"
  else
    private_xvfb=$(mktemp)
    export DISPLAY=":$(start_xvfb "$private_xvfb")"
  fi
fi

rc=0
start_wineserver
if [ -t 1 ]; then
  "$wine_bin" "$@" || rc=$?
else
  # Output goes through files: a process that the program leaves behind
  # (deliberately, or after a failed test) then holds no pipe of the caller's,
  # so the caller is not kept waiting for the end of the output.
  out=$(mktemp) err=$(mktemp)
  "$wine_bin" "$@" >"$out" 2>"$err" </dev/null || rc=$?
  cat "$out"; cat "$err" >&2
  rm -f "$out" "$err"
fi
if [ "$rc" != 0 ]; then touch "$state/failed"; fi
if [ -n "$private_xvfb" ]; then
  kill "$(cat "$private_xvfb")" 2>/dev/null || true
  rm -f "$private_xvfb"
fi
exit "$rc"
