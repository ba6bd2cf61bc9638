#!/usr/bin/env bash
# fuzz.sh BUILD: runs every fuzz harness of BUILD (the fuzz preset's folder) for FUZZ_SECONDS seconds
# (default 60) each, starting from its seed corpus in tests/fuzz/corpus. New inputs go to
# BUILD/corpus/HARNESS (kept between runs), findings to BUILD/findings/HARNESS. Ends with one line per
# harness: runs, coverage, new inputs, findings; exits 1 when any harness made a finding.
# FUZZ_HARNESSES (names separated by spaces) runs only those harnesses.
set -uo pipefail

build=${1:?usage: fuzz.sh BUILD}
seconds=${FUZZ_SECONDS:-60}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
harnesses=(${FUZZ_HARNESSES:-bmp jpeg photo trim measure parsers chart})
summary=()
found=0

for harness in "${harnesses[@]}"; do
  program="$build/tests/fuzz/lumik_fuzz_$harness"
  corpus="$build/corpus/$harness"
  findings="$build/findings/$harness"
  log="$build/fuzz-$harness.log"
  mkdir -p "$corpus" "$findings"
  before=$(find "$corpus" -type f | wc -l)
  echo "fuzz: $harness for ${seconds}s"
  # The scratch files of the harnesses go to a folder of their own, removed afterwards.
  scratch=$(mktemp -d)
  TMPDIR="$scratch" "$program" -max_total_time="$seconds" -malloc_limit_mb=256 -rss_limit_mb=2048 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$source_dir/tests/fuzz/corpus/$harness" \
    >"$log" 2>&1
  status=$?
  rm -rf "$scratch"
  after=$(find "$corpus" -type f | wc -l)
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  # Crashes, leaks, timeouts and memory overruns are findings; a slow unit (slow-unit-*) is only
  # noted, since on a busy machine it measures the load as much as the code.
  count=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
  slow=$(find "$findings" -type f -name 'slow-unit-*' | wc -l)
  if [ "$status" -ne 0 ] && [ "$count" -eq 0 ]; then
    count=1  # ended badly without leaving an input: see the log
  fi
  [ "$count" -gt 0 ] && found=1
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  summary+=("$(printf '%-8s runs %-10s cov %-6s ft %-6s new inputs %-6s findings %s%s' "$harness" "${runs:-?}" "${cov:-?}" \
    "${ft:-?}" "$((after - before))" "$count" "$([ "$slow" -gt 0 ] && echo " (slow units $slow)")")")
done

echo
for line in "${summary[@]}"; do echo "$line"; done
exit $found
