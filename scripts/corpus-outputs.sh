#!/usr/bin/env bash
# scripts/corpus-outputs.sh BUILD CORPUS OUT: runs the command line of BUILD on the corpus that
# lumik_corpus wrote into CORPUS (and on the hostile files of tests/data) and keeps in OUT everything it
# said and wrote: stdout, stderr with the work folder's name taken out, the exit code and the written
# files. Run it before and after a change and compare the two OUT folders with diff -r. The whole-chart
# reading (lumik chart) runs on charts that lumik_render_chart draws: several sizes, turned,
# keystoned, mirrored, upside down and too small, and on JPEGs of some of them.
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
  # Two runs into two folders compare equal: the folder's own name is taken out.
  sed -i -e "s|$out/|OUT/|g" "$out/$name.out" "$out/$name.err"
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

# lumik chart: NAME WIDTH HEIGHT FILL ROTATION KEYSTONE BLUR NOISE [TURN]
render="$build/tools/lumik_render_chart"
while read -r name width height fill rotation keystone blur noise turn; do
  "$render" "$corpus/whole_$name.bmp" "$width" "$height" "$fill" "$rotation" "$keystone" "$blur" "$noise" $turn
done <<'CHARTS'
level 1800 1200 0.95 0 0 0.8 1
wide 2600 1000 0.95 0 0 1.2 1
large 4200 2800 0.9 0 0 1.2 1
turned 1800 1200 0.85 3 0 0.8 1
turned_back 1800 1200 0.85 -4.5 0 0.8 1
keystoned 1800 1200 0.9 0 0.04 0.8 1
mirrored 1800 1200 0.95 0 0 0.8 1 mirrored
upside_down 1800 1200 0.95 0 0 0.8 1 upside-down
small 480 320 0.95 0 0 0.8 1
tiny 200 150 0.95 0 0 0.8 1
CHARTS
for name in level turned keystoned; do
  cjpeg -quality 90 -outfile "$corpus/whole_$name.jpg" "$corpus/whole_$name.bmp"
done
for photo in "$corpus"/whole_*.bmp "$corpus"/whole_*.jpg; do
  base=$(basename "$photo"); base=${base//./_}
  record "$base.chart" "$lumik" chart "$photo"
  record "$base.chart-json" "$lumik" chart "$photo" --json
  record "$base.chart-arms" "$lumik" chart "$photo" --arms --json
  record "$base.chart-height" "$lumik" chart "$photo" --wedges V9,H5,D9 --height 1500 --json
  mkdir -p "$out/$base.annotated" "$out/$base.evidence"
  record "$base.chart-files" "$lumik" chart "$photo" --annotate "$out/$base.annotated" --evidence "$out/$base.evidence" --json
done
record whole.chart-jobs "$lumik" chart "$corpus"/whole_*.bmp --jobs 2 --json
record whole.chart-jobs-text "$lumik" chart "$corpus"/whole_*.bmp "$corpus"/whole_*.jpg --jobs 2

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
