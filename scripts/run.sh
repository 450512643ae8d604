#!/usr/bin/env bash
# Sets up this machine, builds Tolvane for Windows and starts it under Wine in
# the demo folder (build/win/demo), with a Wine prefix of its own in the build
# folder. With a display, the window stays until you close it. Without one,
# the program runs on a virtual display, a small driver plays the three jobs
# in it (Decompile level1, Compile it back, Unpack the archive), a screenshot
# of the window is saved to build/tolvane.png, and the program is closed again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

cmake --preset win >/dev/null
cmake --build --preset win -j "$(nproc)"
cmake --build --preset win --target demo
demo=build/win/demo
cp build/win/bin/Tolvane.exe "$demo/"

state=$PWD/build/run
run=$PWD/tools/wine-run.sh
cd "$demo"
if [ -n "${DISPLAY:-}" ]; then
  exec "$run" "$state" Tolvane.exe
fi

"$run" "$state" --setup
export DISPLAY=":$(cat "$state/display")"
"$run" "$state" Tolvane.exe &
app=$!
# Play the three jobs in the window, as a user would, before the screenshot.
"$run" "$state" "$OLDPWD/build/win/bin/demo_driver.exe" || echo "the demonstration did not finish"
sleep 1
shot=$OLDPWD/build/tolvane.png
import -display "$DISPLAY" -window root -crop 800x600+0+0 "$shot"
kill "$app" 2>/dev/null || true
"$run" "$state" --teardown
echo "Screenshot of the window: $shot"
