#!/usr/bin/env bash
# bench/series.sh BUILD_FOLDER [COUNT]: a lens test's report of COUNT photographs (default 100) made by
# `lumik chart FOLDER --arms --report DIR --quiet --jobs JOBS` (JOBS from LUMIK_BENCH_JOBS, default 2:
# the memory of a run grows with its jobs, not with its photographs, so the figure names them). The
# photographs are small renderings (640 x 427 JPEGs, ten charts of different blur and turn, each copied
# until there are COUNT), so the run takes seconds. Prints one line: photographs per second on the wall
# clock and the run's peak memory from /usr/bin/time. Needs libjpeg-turbo-progs and time.
set -euo pipefail

build="${1:?usage: bench/series.sh BUILD_FOLDER [COUNT]}"
count="${2:-100}"
jobs="${LUMIK_BENCH_JOBS:-2}"
lumik="$build/cli/lumik"
render="$build/tools/lumik_render_chart"
for program in "$lumik" "$render"; do
  [ -x "$program" ] || { echo "bench/series.sh: $program is not built" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/shots"

for i in 0 1 2 3 4 5 6 7 8 9; do
  blur=$(awk -v i="$i" 'BEGIN { printf "%.2f", 0.8 + 0.15 * i }')
  turn=$(awk -v i="$i" 'BEGIN { printf "%.2f", (i - 4.5) * 0.2 }')
  "$render" "$work/chart.bmp" 640 427 0.95 "$turn" 0 "$blur" 1 >/dev/null
  cjpeg -quality 92 "$work/chart.bmp" > "$work/chart-$i.jpg"
done
for n in $(seq 1 "$count"); do
  cp "$work/chart-$(( (n - 1) % 10 )).jpg" "$(printf '%s/shots/shot-%04d.jpg' "$work" "$n")"
done

# lumik ends with 1 when a wedge has no value, which is no failure here; the report must be there.
/usr/bin/time -f '%e %M' -o "$work/time" "$lumik" chart "$work/shots" --arms --report "$work/report" --quiet --jobs "$jobs" >/dev/null 2>&1 || true
[ -f "$work/report/report.html" ] || { echo "bench/series.sh: no report was written" >&2; exit 1; }
read -r wall peak < <(tail -n 1 "$work/time")
rows=$(($(wc -l < "$work/report/report.csv") - 1))
awk -v n="$count" -v rows="$rows" -v w="$wall" -v p="$peak" -v jobs="$jobs" 'BEGIN {
  printf "series: %d photographs (640 x 427 JPEGs, --arms, %d jobs) into one report of %d rows: %.1f photographs/s (%.1f s wall), peak %.0f MB\n",
         n, jobs, rows, (w > 0 ? n / w : 0), w, p / 1024 }'
