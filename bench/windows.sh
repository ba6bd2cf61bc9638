#!/usr/bin/env bash
# bench/windows.sh BUILD_FOLDER: the trimming window's Find wedges and Measure all wedges on the 24-megapixel
# JPEG of bench/ratios.sh (lumik_render_chart 6000 4000 0.95 0.3 0 1.2 1, cjpeg -quality 92), offscreen,
# each the median of three runs, against their bounds: the boxes drawn within 0.5 s of Find wedges, and
# Measure all wedges on the photograph just opened (it finds the wedges first) within 1.5 x the wall
# time of lumik chart on the same file. A bound that does not hold is reported, not failed on.
set -euo pipefail

build="${1:?usage: bench/windows.sh BUILD_FOLDER}"
window="$build/bench/lumik_window_chart"
lumik="$build/cli/lumik"
render="$build/tools/lumik_render_chart"
for program in "$window" "$lumik" "$render"; do
  [ -x "$program" ] || { echo "bench/windows.sh: $program is not built, skipped"; exit 0; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$render" "$work/chart.bmp" 6000 4000 0.95 0.3 0 1.2 1
cjpeg -quality 92 "$work/chart.bmp" > "$work/chart.jpg"
rm "$work/chart.bmp"

: > "$work/find"
: > "$work/all"
: > "$work/chart"
for _ in 1 2 3; do
  QT_QPA_PLATFORM=offscreen "$window" "$build" "$work/chart.jpg" > "$work/run" 2>/dev/null
  awk '/^find wedges:/ { print $3 }' "$work/run" >> "$work/find"
  awk '/^find and measure all wedges:/ { print $6 }' "$work/run" >> "$work/all"
  /usr/bin/time -f '%e' -o "$work/time" "$lumik" chart "$work/chart.jpg" --json > /dev/null 2>&1 || true
  tail -n 1 "$work/time" >> "$work/chart"
done
median() { sort -g "$1" | sed -n 2p; }
find=$(median "$work/find")
all=$(median "$work/all")
chart=$(median "$work/chart")
verdict() {
  awk -v label="$1" -v v="$2" -v b="$3" -v unit="$4" \
    'BEGIN { printf "%-44s %6.2f %-9s bound <= %4.2f %-9s %s\n", label, v, unit, b, unit, (v <= b ? "holds" : "does not hold") }'
}
echo "The windows on the 24-megapixel JPEG (median of 3 runs, offscreen):"
verdict "Find wedges, the boxes drawn" "$find" 0.5 s
verdict "Measure all wedges / lumik chart, wall" "$(awk -v a="$all" -v c="$chart" 'BEGIN { print (c > 0 ? a / c : 0) }')" 1.5 x
printf "  Measure all wedges (finding first) %.2f s, lumik chart %.2f s wall\n" "$all" "$chart"
