#!/usr/bin/env bash
# make run: renders the sample pictures into build/$PRESET/samples, lays out the distribution folder
# build/$PRESET/distribution and starts its LumikRun with the root as the current folder, as an
# installed root would; LumikRun starts MainBody/LumikJ or MainBody/LumikE by the locale's country.
# Without a display it trims and measures the sample sheet of wedges (BMP and JPEG) with the command
# line instead, then reads a rendered photograph of the whole chart with lumik chart. Expects a build made by `cmake --build --preset $PRESET` (PRESET: default unless set;
# the Makefile passes its own).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/${PRESET:-default}
samples="$build/samples"

"$build/synth/lumik_render" "$samples"

# The windows: lay out the distribution folder and start LumikRun from its root when a display is at
# hand. LumikRun looks for MainBody below the current folder, so it starts from the root; until the
# installer has run it lives in MainBody itself.
root="$build/distribution"
main_body="$root/MainBody"
windows=no
if grep -q '^LUMIK_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  cmake --build "$build" --target distribution >/dev/null
  windows=yes
fi
if [ "$windows" = yes ] && [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting $main_body/LumikRun in $root (a Japanese locale such as LANG=ja_JP.UTF-8 chooses LumikJ, others LumikE)"
  cd "$root"
  exec ./MainBody/LumikRun
fi
if [ "$windows" = yes ]; then
  echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): measuring the sample photograph with the"
else
  echo "This build ($build) has no windows: measuring the sample photograph with the"
fi
echo "command line instead, the whole road from photograph to resolution for each of its wedges."
echo
lumik="$build/cli/lumik"
# At a camera's finest setting: at quality 92 the ringing above the 9-line 45-degree wedge's wide end
# breaks the first row of its fixed drag ("too low"); lumik chart's family of cuts reads through it.
cjpeg -quality 95 -outfile "$samples/chart.jpg" "$samples/chart.bmp"
for photo in "$samples/chart.bmp" "$samples/chart.jpg"; do
  echo "== $photo"
  while IFS=$'\t' read -r name wedge direction drag expected; do
    result=$("$lumik" run "$photo" --select "$drag" --wedge "$wedge" --direction "$direction" --json \
      | sed -n 's/.*"result":"\([^"]*\)".*/\1/p') || true
    printf '  %-26s %-24s (rendered: about %s lines)\n' "$name" "${result:-no value}" "$expected"
  done < "$samples/chart_selections.tsv"
done
# The whole chart: a rendered photograph of it (BMP and JPEG), located and read by lumik chart, each
# wedge with the spread of its family of cuts.
"$build/tools/lumik_render_chart" "$samples/iso_chart.bmp" 2400 1600 0.9 0.3 0 1.2 1 >/dev/null
cjpeg -quality 92 -outfile "$samples/iso_chart.jpg" "$samples/iso_chart.bmp"
echo
echo "The whole chart, found and read by 'lumik chart' (a rendered photograph, 2400 x 1600):"
"$lumik" chart "$samples/iso_chart.bmp" "$samples/iso_chart.jpg" || true
if [ "$windows" = yes ]; then
  echo
  echo "To start the windows: on a desktop run 'make run', or here under a virtual display:"
  echo "  cd $main_body && xvfb-run -a ./LumikE      (the Japanese build: ./LumikJ)"
  echo "scripts/screenshots.sh takes screenshots of them into docs/."
fi
