#!/usr/bin/env bash
# Takes the README's screenshots of the picture views with a real photograph: lumik_view_tour opens it
# under Xvfb with the openbox window manager, fitted, then zoomed on one wedge with its box and grips,
# then measured, and saves the three screens into docs/ (photograph-fitted.png, wedge-zoomed.png,
# measuring-limit-row.png). The photograph stays outside the repository.
#
#   scripts/view_screenshots.sh PHOTOGRAPH X1 Y1 X2 Y2 WEDGE_TYPE [BUILD_FOLDER]
#
# X1 Y1 X2 Y2: the wedge's drag in picture pixels (upright direction); WEDGE_TYPE "  5" or "  9".
set -euo pipefail
[ $# -ge 6 ] || { echo "usage: $0 PHOTOGRAPH X1 Y1 X2 Y2 WEDGE_TYPE [BUILD_FOLDER]" >&2; exit 2; }
photograph=$(realpath "$1")
cd "$(dirname "$0")/.."
build=${7:-build/default}

for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "view_screenshots: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
cmake --build "$build" --target lumik_view_tour lumik_cursors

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
DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/tools/lumik_view_tour" "$build" docs "$photograph" "$2" "$3" "$4" "$5" "$6"
