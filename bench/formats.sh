#!/usr/bin/env bash
# bench/formats.sh BUILD_FOLDER [WIDTH HEIGHT]: the whole road `lumik run` on one large photograph
# (default 6000 x 4000, 24 megapixels: the rendered chart scaled up) as BMP, JPEG, PNG (8 and 16 bits)
# and TIFF (stored, LZW, Deflate, 16-bit, tiled), against the library's own converter on the same file
# (djpeg, pngtopnm, tifftopnm into /dev/null), with the peak memory of each from /usr/bin/time -v beside
# the decoded 8-bit picture's size. Times are processor seconds (user + system, so that other work on a
# shared machine counts less), each the best of three runs; the wall clock is beside them. Needs netpbm, libtiff-tools,
# libjpeg-turbo-progs and time (scripts/install-deps.sh installs them).
set -euo pipefail

build="${1:?usage: bench/formats.sh BUILD_FOLDER [WIDTH HEIGHT]}"
width="${2:-6000}"
height="${3:-4000}"
lumik="$build/cli/lumik"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/synth/lumik_render" "$work" >/dev/null
IFS=$'\t' read -r _ wedge direction drag _ < "$work/chart_selections.tsv"
bmptopnm "$work/chart.bmp" > "$work/chart.ppm" 2>/dev/null
chartWidth=$(pamfile "$work/chart.ppm" | sed -n 's/.*, \([0-9]*\) by \([0-9]*\).*/\1/p')
chartHeight=$(pamfile "$work/chart.ppm" | sed -n 's/.*, \([0-9]*\) by \([0-9]*\).*/\2/p')
# The drag scaled with the picture.
IFS=, read -r x1 y1 x2 y2 <<<"$drag"
select=$(awk -v a="$x1" -v b="$y1" -v c="$x2" -v d="$y2" -v sx="$width/$chartWidth" -v sy="$height/$chartHeight" \
  'BEGIN { split(sx, p, "/"); split(sy, q, "/"); fx = p[1] / p[2]; fy = q[1] / q[2];
           printf "%d,%d,%d,%d", a * fx, b * fy, c * fx, d * fy }')

echo "Making a ${width} x ${height} photograph in $work ..."
pamscale -xsize "$width" -ysize "$height" "$work/chart.ppm" > "$work/grey.ppm"
# A colour photograph: the red samples a tenth lower (a cool cast on the grey chart) with a little
# noise in their lowest bits, so that no writer can keep it as a palette.
python3 - "$work/grey.ppm" "$work/big.ppm" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
start = 0
for _ in range(3):  # magic, size, maxval: three header lines
    start = data.index(b"\n", start) + 1
pixels = data[start:]
red = bytes(pixels[0::3]).translate(bytes(v * 9 // 10 for v in range(256)))
noise = bytes((i * 2654435761 >> 13) & 3 for i in range(4096)) * (len(red) // 4096 + 1)
pixels[0::3] = (int.from_bytes(red, "big") ^ int.from_bytes(noise[:len(red)], "big")).to_bytes(len(red), "big")
open(sys.argv[2], "wb").write(bytes(data[:start]) + bytes(pixels))
PY
ppmtobmp -bpp 24 "$work/big.ppm" > "$work/big.bmp" 2>/dev/null
cjpeg -quality 92 -outfile "$work/big.jpg" "$work/big.ppm"
pnmtopng "$work/big.ppm" > "$work/big.png" 2>/dev/null
pamdepth 65535 "$work/big.ppm" | pnmtopng > "$work/big16.png" 2>/dev/null
pnmtotiff -none "$work/big.ppm" > "$work/big.tif" 2>/dev/null
pnmtotiff -lzw "$work/big.ppm" > "$work/big-lzw.tif" 2>/dev/null
pnmtotiff -flate "$work/big.ppm" > "$work/big-deflate.tif" 2>/dev/null
pamdepth 65535 "$work/big.ppm" | pnmtotiff -lzw > "$work/big16-lzw.tif" 2>/dev/null
tiffcp -t -w 256 -l 256 -c lzw "$work/big-lzw.tif" "$work/big-tiled.tif"
pnmtopng "$work/grey.ppm" > "$work/grey.png" 2>/dev/null
pnmtotiff -lzw "$work/grey.ppm" > "$work/grey-lzw.tif" 2>/dev/null

colourBytes=$(( (width * 3 + 3) / 4 * 4 * height ))
greyBytes=$(( (width + 3) / 4 * 4 * height ))
echo "Decoded 8-bit picture: $((colourBytes / 1048576)) MiB in colour, $((greyBytes / 1048576)) MiB in grey; selection $select; wedge \"$wedge\", direction \"$direction\""
echo

# best of three: "cpu_seconds peak_kib wall_seconds"
measure() {
  local best="" peak="" wall=""
  for _ in 1 2 3; do
    /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>&1 || true
    local cpu elapsed kib
    cpu=$(awk -F': ' '/User time|System time/ { s += $2 } END { print s }' "$work/time")
    elapsed=$(sed -n 's/.*Elapsed (wall clock) time.*: \(.*\)/\1/p' "$work/time" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    kib=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    if [ -z "$best" ] || awk -v a="$cpu" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$cpu; wall=$elapsed; fi
    if [ -z "$peak" ] || [ "$kib" -gt "$peak" ]; then peak=$kib; fi
  done
  echo "$best $peak $wall"
}

# The peak of lumik itself without a picture, to tell the picture's share from the program's.
read -r _ baseline _ < <(measure "$lumik" --version)
echo "lumik --version alone: $((baseline / 1024)) MiB peak"
echo
printf '%-16s %6s %9s %9s %6s %11s %11s %9s %12s %12s\n' file "MB" "lumik cpu" "tool cpu" ratio "lumik wall" "tool wall" "peak MiB" "peak/picture" "less program"
for entry in big.bmp:cat big.jpg:djpeg big.png:pngtopnm big16.png:pngtopnm big.tif:tifftopnm big-lzw.tif:tifftopnm \
             big-deflate.tif:tifftopnm big16-lzw.tif:tifftopnm big-tiled.tif:tifftopnm grey.png:pngtopnm \
             grey-lzw.tif:tifftopnm; do
  file=${entry%%:*}
  tool=${entry##*:}
  read -r roadTime roadPeak roadWall < <(measure "$lumik" run "$work/$file" --select "$select" --wedge "$wedge" --direction "$direction" --json)
  read -r toolTime _ toolWall < <(measure "$tool" "$work/$file")
  size=$(stat -c %s "$work/$file")
  decoded=$colourBytes
  case "$file" in grey*) decoded=$greyBytes ;; esac
  awk -v f="$file" -v s="$size" -v r="$roadTime" -v t="$toolTime" -v p="$roadPeak" -v d="$decoded" -v b="$baseline" \
    -v rw="$roadWall" -v tw="$toolWall" \
    'BEGIN { printf "%-16s %6.1f %9.2f %9.2f %6.2f %11.2f %11.2f %9.1f %12.2f %12.2f\n", f, s / 1048576, r, t,
             (t > 0 ? r / t : 0), rw, tw, p / 1024, p * 1024 / d, (p - b) * 1024 / d }'
done
