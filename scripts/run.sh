#!/usr/bin/env bash
# make run: renders the sample pictures into build/default/samples, lays out the distribution folder
# build/default/dist and starts LumikE in its MainBody folder; without a display it measures the sample
# wedge with the command line instead. Expects a build made by `cmake --build --preset default`.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
samples="$build/samples"

"$build/tests/support/lumik_render" "$samples"

# The windows: lay out the distribution folder and start LumikE there when a display is at hand.
cmake --build "$build" --target dist >/dev/null
main_body="$build/dist/MainBody"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting $main_body/LumikE"
  cd "$main_body"
  exec ./LumikE
fi
echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): measuring the sample with the command line instead."
echo
"$build/cli/lumik" measure "$samples/sample_wedge.bmp"
echo
echo "To start the windows: on a desktop run 'make run', or here under a virtual display:"
echo "  cd $main_body && xvfb-run -a ./LumikE"
echo "scripts/screenshots.sh takes screenshots of them into docs/."
