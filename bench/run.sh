#!/usr/bin/env bash
# make bench: runs the benchmarks of a build folder, in a fixed order; those not built are skipped.
set -euo pipefail

build="${1:?usage: bench/run.sh BUILD_FOLDER}"

for name in lumik_bench_measure lumik_bench_acquire lumik_bench_trim lumik_bench_jpeg; do
  program="$build/bench/$name"
  if [ -x "$program" ]; then
    echo "== $name"
    "$program"
  else
    echo "== $name: not built, skipped"
  fi
done

# Whole commands against the libraries' own converters (processor seconds and peak memory).
echo "== bench/chart.sh (lumik chart on a 24-megapixel JPEG against djpeg -bmp)"
bash "$(dirname "$0")/chart.sh" "$build"

# The ratios to the converters, each on its own line with its bound (LUMIK_BENCH_100MP=1 adds 100 MP).
echo "== bench/ratios.sh (lumik chart against djpeg, pngtopnm and tifftopnm, median of 5 paired runs)"
bash "$(dirname "$0")/ratios.sh" "$build"

# The windows' Find wedges and Measure all wedges on the same kind of photograph, against their bounds.
echo "== bench/windows.sh (Find wedges and Measure all wedges in the trimming window)"
bash "$(dirname "$0")/windows.sh" "$build"

# A lens test's report of 100 small photographs: photographs per second and peak memory, one line.
echo "== bench/series.sh (lumik chart --arms --report of 100 photographs)"
bash "$(dirname "$0")/series.sh" "$build"
