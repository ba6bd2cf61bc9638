#!/usr/bin/env bash
# bench/chart.sh BUILD_FOLDER [WIDTH HEIGHT]: `lumik chart` reading the six central wedges of one large
# JPEG (default 6000 x 4000, 24 megapixels: a chart rendered at that size with a blur of 1.2 pixels, as a
# good lens gives, turned by 0.3 degrees) against `djpeg -bmp` of the same
# file, with the peak memory of each from /usr/bin/time -v beside the decoded 8-bit picture's size.
# Times are processor seconds (user + system, so that other work on a shared machine counts less), each
# the best of three runs; the wall clock is beside them. Needs netpbm, libjpeg-turbo-progs and time.
set -euo pipefail

build="${1:?usage: bench/chart.sh BUILD_FOLDER [WIDTH HEIGHT]}"
width="${2:-6000}"
height="${3:-4000}"
lumik="$build/cli/lumik"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Making a ${width} x ${height} JPEG of a rendered chart in $work ..."
"$build/tools/lumik_render_chart" "$work/chart.bmp" "$width" "$height" 0.95 0.3 0 1.2 1.5
cjpeg -quality 92 "$work/chart.bmp" > "$work/chart.jpg"
rm "$work/chart.bmp"

# best_of_three NAME COMMAND...: the least user + system seconds, its wall clock and the peak memory.
best_of_three() {
    local name="$1"
    shift
    local best="" wall="" peak=""
    for _ in 1 2 3; do
        /usr/bin/time -v -o "$work/time.txt" "$@" > "$work/out.txt" 2>/dev/null || true
        local user sys elapsed rss
        user=$(sed -n 's/.*User time (seconds): //p' "$work/time.txt")
        sys=$(sed -n 's/.*System time (seconds): //p' "$work/time.txt")
        elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
        rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
        local cpu
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')
        if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best="$cpu"
            wall="$elapsed"
            peak="$rss"
        fi
    done
    printf "%-28s %8s s cpu  %10s wall  %8d MB peak\n" "$name" "$best" "$wall" $((peak / 1024))
    echo "$best $peak" > "$work/$name.result"
}

decoded=$((width * height * 3 / 1024 / 1024))
echo "decoded picture: ${decoded} MB"
best_of_three djpeg djpeg -bmp -outfile "$work/decoded.bmp" "$work/chart.jpg"
best_of_three lumik-chart "$lumik" chart "$work/chart.jpg" --jobs 1 --json
"$lumik" chart "$work/chart.jpg" --jobs 1 | sed 's/^/  /'
read -r djpegCpu _ < "$work/djpeg.result"
read -r chartCpu chartPeak < "$work/lumik-chart.result"
awk -v c="$chartCpu" -v d="$djpegCpu" -v p="$chartPeak" -v m="$decoded" \
  'BEGIN { printf "lumik chart / djpeg: %.2f x the time; peak memory %.2f x the decoded picture\n", c / d, p / 1024 / m }'
