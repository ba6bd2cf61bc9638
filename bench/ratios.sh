#!/usr/bin/env bash
# bench/ratios.sh BUILD_FOLDER: `lumik chart` against the libraries' own converters on the same file, one
# line per ratio with its bound beside it and whether the bound holds. Each ratio is the median of five
# paired runs (the converter, then lumik, one after the other, so that other work on a shared machine
# weighs on both alike); wall is the wall clock, cpu user + system seconds.
#
#   24 MP JPEG   lumik_render_chart 6000 4000 0.95 0.3 0 1.2 1, cjpeg -quality 92, against djpeg -bmp:
#                wall <= 0.8 x, cpu <= 1.0 x; with --arms wall <= 1.2 x
#   PNG, TIFF    the same picture through pnmtopng and pnmtotiff -lzw, against pngtopnm and tifftopnm:
#                wall <= 1.2 x
#   100 MP JPEG  12240 x 8160 (only with LUMIK_BENCH_100MP=1; rendering and reading it take minutes):
#                wall <= 0.8 x djpeg -bmp, lumik's peak memory <= 0.5 x the decoded picture (w * h * 3 bytes)
#
# After the ratios, lumik_bench_chart_phases (when built) times the 24 MP JPEG's reading phase by phase.
#
# A bound that does not hold is reported, not failed on: the lines show the gap. Needs netpbm,
# libjpeg-turbo-progs and time (scripts/install-deps.sh installs them).
set -euo pipefail

build="${1:?usage: bench/ratios.sh BUILD_FOLDER}"
lumik="$build/cli/lumik"
render="$build/tools/lumik_render_chart"
for program in "$lumik" "$render"; do
  [ -x "$program" ] || { echo "bench/ratios.sh: $program is not built" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# timed OUT COMMAND...: runs COMMAND with its output thrown away and writes "wall cpu peak_kib" to OUT.
timed() {
  local out="$1"
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>&1 || true
  # The last line: /usr/bin/time puts "Command exited with non-zero status N" before it when lumik
  # ends with 1 (a wedge without a value), which is not a failure here.
  tail -n 1 "$work/time" | awk '{ printf "%s %.2f %d\n", $1, $2 + $3, $4 }' > "$out"
}

# paired NAME TOOL_COMMAND -- LUMIK_COMMAND: five paired runs; writes NAME.wall, NAME.cpu (one ratio a line),
# NAME.peak (lumik's peak KiB per run) and NAME.runs (each pair's seconds).
paired() {
  local name="$1"
  shift
  local tool=()
  while [ "$1" != "--" ]; do tool+=("$1"); shift; done
  shift
  : > "$work/$name.wall"
  : > "$work/$name.cpu"
  : > "$work/$name.peak"
  : > "$work/$name.runs"
  for _ in 1 2 3 4 5; do
    timed "$work/tool.run" "${tool[@]}"
    timed "$work/lumik.run" "$@"
    read -r toolWall toolCpu _ < "$work/tool.run"
    read -r lumikWall lumikCpu lumikPeak < "$work/lumik.run"
    awk -v l="$lumikWall" -v t="$toolWall" 'BEGIN { printf "%.4f\n", (t > 0 ? l / t : 0) }' >> "$work/$name.wall"
    awk -v l="$lumikCpu" -v t="$toolCpu" 'BEGIN { printf "%.4f\n", (t > 0 ? l / t : 0) }' >> "$work/$name.cpu"
    echo "$lumikPeak" >> "$work/$name.peak"
    echo "$toolWall $toolCpu $lumikWall $lumikCpu" >> "$work/$name.runs"
  done
}

median() { sort -g "$1" | sed -n 3p; }

# verdict LABEL VALUE BOUND UNIT: one line, the value against its bound.
verdict() {
  awk -v label="$1" -v v="$2" -v b="$3" -v unit="$4" \
    'BEGIN { printf "%-44s %6.2f %-9s bound <= %4.2f %-9s %s\n", label, v, unit, b, unit, (v <= b ? "holds" : "does not hold") }'
}

# The runs' own seconds (medians), so that a ratio can be read against what it divides.
seconds() {
  local column values=()
  for column in 1 2 3 4; do
    values+=("$(awk -v c="$column" '{ print $c }' "$work/$1.runs" | sort -g | sed -n 3p)")
  done
  printf "  %s: converter %.2f s wall %.2f s cpu, lumik %.2f s wall %.2f s cpu (medians of 5)\n" "$1" "${values[@]}"
}

echo "Making the 24-megapixel JPEG (6000 x 4000) ..."
"$render" "$work/chart.bmp" 6000 4000 0.95 0.3 0 1.2 1
cjpeg -quality 92 "$work/chart.bmp" > "$work/chart.jpg"
bmptopnm "$work/chart.bmp" 2>/dev/null > "$work/chart.ppm"
pnmtopng "$work/chart.ppm" > "$work/chart.png" 2>/dev/null
pnmtotiff -lzw "$work/chart.ppm" > "$work/chart.tif" 2>/dev/null
rm "$work/chart.bmp" "$work/chart.ppm"

paired jpeg24 djpeg -bmp -outfile "$work/decoded.bmp" "$work/chart.jpg" -- "$lumik" chart "$work/chart.jpg" --json
paired arms24 djpeg -bmp -outfile "$work/decoded.bmp" "$work/chart.jpg" -- "$lumik" chart "$work/chart.jpg" --arms --json
paired png24 pngtopnm "$work/chart.png" -- "$lumik" chart "$work/chart.png" --json
paired tiff24 tifftopnm "$work/chart.tif" -- "$lumik" chart "$work/chart.tif" --json
rm -f "$work/decoded.bmp"

echo "Ratios (median of 5 paired runs; lumik chart / the converter on the same file):"
verdict "24 MP JPEG, wall / djpeg -bmp" "$(median "$work/jpeg24.wall")" 0.8 x
verdict "24 MP JPEG, cpu / djpeg -bmp" "$(median "$work/jpeg24.cpu")" 1.0 x
verdict "24 MP JPEG --arms, wall / djpeg -bmp" "$(median "$work/arms24.wall")" 1.2 x
verdict "24 MP PNG, wall / pngtopnm" "$(median "$work/png24.wall")" 1.2 x
verdict "24 MP TIFF (LZW), wall / tifftopnm" "$(median "$work/tiff24.wall")" 1.2 x
for name in jpeg24 arms24 png24 tiff24; do seconds "$name"; done

# Where lumik's time goes on the 24-megapixel JPEG, phase by phase (each phase timed on its own).
phases="$build/bench/lumik_bench_chart_phases"
if [ -x "$phases" ]; then
  echo "Phases of lumik chart on the 24-megapixel JPEG (wall, cpu, rounds; locate includes the pyramid, read includes locate):"
  "$phases" "$work/chart.jpg" 2>/dev/null | grep 'iterations:' | sed -e 's|/iterations:[0-9]*||' -e 's|^|  |'
fi

if [ "${LUMIK_BENCH_100MP:-0}" = 1 ]; then
  width=12240
  height=8160
  echo "Making the 100-megapixel JPEG ($width x $height) ..."
  "$render" "$work/big.bmp" "$width" "$height" 0.95 0.3 0 1.2 1
  cjpeg -quality 92 "$work/big.bmp" > "$work/big.jpg"
  rm "$work/big.bmp"
  paired jpeg100 djpeg -bmp -outfile "$work/decoded.bmp" "$work/big.jpg" -- "$lumik" chart "$work/big.jpg" --json
  rm -f "$work/decoded.bmp"
  decodedKib=$((width * height * 3 / 1024))
  peak=$(sort -g "$work/jpeg100.peak" | tail -1)
  verdict "100 MP JPEG, wall / djpeg -bmp" "$(median "$work/jpeg100.wall")" 0.8 x
  verdict "100 MP JPEG, lumik peak / decoded picture" "$(awk -v p="$peak" -v d="$decodedKib" 'BEGIN { print p / d }')" 0.5 x
  seconds jpeg100
  echo "  100 MP: lumik's highest peak $((peak / 1024)) MiB, the decoded picture $((decodedKib / 1024)) MiB"
else
  echo "100 MP JPEG: skipped (LUMIK_BENCH_100MP=1 runs it; it takes several minutes)"
fi
