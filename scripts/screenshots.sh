#!/usr/bin/env bash
# Takes the README's screenshots of the windows: lumik_tour (LumikE) and lumik_tour_ja (LumikJ, pictures
# named *-ja.png) walk through a measurement on a private virtual X display (Xvfb with the openbox
# window manager) and save the screen into docs/.
#
#   scripts/screenshots.sh [BUILD_FOLDER]      (default build/default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
cmake --build "$build" --target lumik_tour lumik_tour_ja distribution

display=":$(( 90 + RANDOM % 400 ))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
cleanup() {
  kill "${wm_pid:-}" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
sleep 0.5
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5
mkdir -p docs
for tour in lumik_tour lumik_tour_ja; do
  DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/tools/$tour" "$build/distribution/MainBody" docs
done
