#!/usr/bin/env bash
# make run: renders the sample pictures into build/default/samples, lays out the distribution folder
# build/default/dist and starts LumikRun in its root, which starts MainBody/LumikJ or MainBody/LumikE by
# the locale's country; without a display it trims and measures the sample chart photograph (BMP and
# JPEG) with the command line instead. Expects a build made by `cmake --build --preset default`.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/default
samples="$build/samples"

"$build/tests/support/lumik_render" "$samples"

# The windows: lay out the distribution folder and start LumikRun in its root when a display is at
# hand. LumikRun looks for MainBody below the current folder, so it starts from the root.
cmake --build "$build" --target dist >/dev/null
root="$build/dist"
main_body="$root/MainBody"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting $root/LumikRun (a Japanese locale such as LANG=ja_JP.UTF-8 chooses LumikJ, others LumikE)"
  cd "$root"
  exec ./LumikRun
fi
echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): measuring the sample photograph with the"
echo "command line instead, the whole road from photograph to resolution for each of its wedges."
echo
lumik="$build/cli/lumik"
cjpeg -quality 92 -outfile "$samples/chart.jpg" "$samples/chart.bmp"
for photo in "$samples/chart.bmp" "$samples/chart.jpg"; do
  echo "== $photo"
  while IFS=$'\t' read -r name wedge direction drag expected; do
    result=$("$lumik" run "$photo" --select "$drag" --wedge "$wedge" --direction "$direction" --json \
      | sed -n 's/.*"result":"\([^"]*\)".*/\1/p') || true
    printf '  %-26s %-24s (rendered: about %s lines)\n' "$name" "${result:-no value}" "$expected"
  done < "$samples/chart_selections.tsv"
done
echo
echo "To start the windows: on a desktop run 'make run', or here under a virtual display:"
echo "  cd $main_body && xvfb-run -a ./LumikE      (the Japanese build: ./LumikJ)"
echo "scripts/screenshots.sh takes screenshots of them into docs/."
