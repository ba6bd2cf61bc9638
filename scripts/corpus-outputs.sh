#!/usr/bin/env bash
# scripts/corpus-outputs.sh BUILD CORPUS OUT: runs the command line of BUILD on the corpus that
# lumik_corpus wrote into CORPUS (and on the hostile files of tests/data) and keeps in OUT everything it
# said and wrote: stdout, stderr with the work folder's name taken out, the exit code and the written
# files. Run it before and after a change and compare the two OUT folders with diff -r.
set -uo pipefail
build=$1 corpus=$2 out=$3
lumik="$build/cli/lumik"
mkdir -p "$out"
export TMPDIR="$out/tmp" XDG_RUNTIME_DIR=
mkdir -p "$TMPDIR"

record() {  # record NAME COMMAND...: keeps the command's outputs under NAME
  local name=$1; shift
  "$@" >"$out/$name.out" 2>"$out/$name.err"
  echo $? >"$out/$name.rc"
  sed -i -e "s|$TMPDIR[^ ]*||g" "$out/$name.err"
}

while IFS=$'\t' read -r file wedge direction height; do
  base=${file%.bmp}
  record "$base.measure" "$lumik" measure "$corpus/$file" --wedge "$wedge" --direction "$direction" --height "$height" --json
  record "$base.measure-invert" "$lumik" measure "$corpus/$file" --wedge "$wedge" --direction "$direction" --invert --json
  record "$base.measure-text" "$lumik" measure "$corpus/$file" --wedge "$wedge" --direction "$direction" --height "$height"
done <"$corpus/wedges.tsv"
record all.measure-jobs "$lumik" measure "$corpus"/wedge5*.bmp --jobs 2 --json

cjpeg -quality 90 -outfile "$corpus/chart.jpg" "$corpus/chart.bmp"
for chart in chart chart_small; do
  for photo in "$corpus/$chart.bmp" "$corpus/chart.jpg"; do
    [ "$chart" = chart_small ] && [ "${photo##*.}" = jpg ] && continue
    kind=${photo##*.}
    i=0
    while IFS=$'\t' read -r name wedge direction drag; do
      i=$((i + 1))
      record "$chart.$kind.$i.trim" "$lumik" trim "$photo" --select "$drag" --wedge "$wedge" --direction "$direction" -o "$out/$chart.$kind.$i.bmp" --json
      record "$chart.$kind.$i.run" "$lumik" run "$photo" --select "$drag" --wedge "$wedge" --direction "$direction" --json
      record "$chart.$kind.$i.run-text" "$lumik" run "$photo" --select "$drag" --wedge "$wedge" --direction "$direction" --height 1500
    done <"$corpus/$chart.tsv"
  done
done

for file in tests/data/*.bmp tests/data/*.jpg ../shared/hostile/*; do
  [ -f "$file" ] || continue
  case "$file" in *arith_bomb*) continue ;; esac
  name=hostile.$(basename "$file")
  record "$name.measure" "$lumik" measure "$file" --json
  record "$name.trim" "$lumik" trim "$file" --select 0,0,40,30 -o "$out/$name.trim.bmp" --json
  record "$name.trim-slant" "$lumik" trim "$file" --select 10,0,10,30 --direction Slant45d -o "$out/$name.slant.bmp" --json
  record "$name.run" "$lumik" run "$file" --select 0,0,40,30 --json
done
rm -rf "$TMPDIR"
