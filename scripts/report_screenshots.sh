#!/usr/bin/env bash
# Takes the README's pictures of a lens test: a series of rendered chart photographs (two lenses, every
# aperture, JPEGs whose EXIF data exiv2 writes), its report.html as headless Chromium shows it, and the
# series window of "Open a series..." on a private virtual X display (Xvfb with openbox).
#
#   scripts/report_screenshots.sh [BUILD_FOLDER]      (default build/default)
#
# Installs what it needs when missing (chromium, exiv2, xvfb, openbox) with apt-get, as root or
# through sudo; Chromium is started with --no-sandbox only when this runs as root.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}

need=()
command -v chromium >/dev/null || need+=(chromium)
command -v exiv2 >/dev/null || need+=(exiv2)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v openbox >/dev/null || need+=(openbox)
command -v cjpeg >/dev/null || need+=(libjpeg-turbo-progs)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${need[@]}"
fi
cmake --build "$build" --target lumik lumik_render_chart lumik_series_tour lumik_cursors imgctl

work=$(mktemp -d)
trap 'kill "${wm_pid:-}" "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/shots"

# shot NAME LENS FOCAL F_NUMBER BLUR: a photograph of the chart as that lens at that aperture draws it.
shot() {
  "$build/tools/lumik_render_chart" "$work/chart.bmp" 1500 1000 0.95 0.4 0 "$5" 1.2 >/dev/null
  cjpeg -quality 92 "$work/chart.bmp" > "$work/shots/$1.jpg"
  exiv2 -M"set Exif.Image.Make Canon" -M"set Exif.Image.Model Canon EOS 10D" \
    -M"set Exif.Photo.LensModel $2" -M"set Exif.Photo.FocalLength Rational $3/1" \
    -M"set Exif.Photo.FNumber Rational $4/10" -M"set Exif.Photo.ISOSpeedRatings 100" \
    -M"set Exif.Photo.ExposureTime Rational 1/125" -M"set Exif.Photo.DateTimeOriginal 2027:01:02 10:00:00" \
    mo "$work/shots/$1.jpg"
}
# Soft wide open, sharpest two stops down, softer again where diffraction sets in.
shot a-f1.8 "EF50mm f/1.8 II" 50 18 1.9
shot a-f2.8 "EF50mm f/1.8 II" 50 28 1.4
shot a-f4 "EF50mm f/1.8 II" 50 40 1.1
shot a-f5.6 "EF50mm f/1.8 II" 50 56 0.9
shot a-f8 "EF50mm f/1.8 II" 50 80 1.0
shot a-f11 "EF50mm f/1.8 II" 50 110 1.3
shot a-f16 "EF50mm f/1.8 II" 50 160 1.8
shot b-f4 "EF28-105mm f/3.5-4.5" 28 40 1.6
shot b-f5.6 "EF28-105mm f/3.5-4.5" 28 56 1.3
shot b-f8 "EF28-105mm f/3.5-4.5" 28 80 1.2
shot b-f11 "EF28-105mm f/3.5-4.5" 28 110 1.4
shot b-f16 "EF28-105mm f/3.5-4.5" 28 160 1.9

"$build/cli/lumik" chart "$work/shots" --arms --report "$work/report" --quiet >/dev/null || true

# The page in a real browser: no network, no first-run work, a profile of its own.
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)
mkdir -p docs
chromium --headless --disable-gpu --disable-quic --no-first-run --disable-background-networking \
  --disable-component-update --disable-sync --hide-scrollbars "${sandbox[@]}" \
  --user-data-dir="$work/profile" --window-size=1280,2600 \
  --screenshot="$PWD/docs/report-page.png" "file://$work/report/report.html" 2>/dev/null
echo "docs/report-page.png"

display=":$(( 90 + RANDOM % 400 ))"
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 0.5
DISPLAY=$display openbox >/dev/null 2>&1 &
wm_pid=$!
sleep 0.5
DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/tools/lumik_series_tour" "$build" docs "$work/shots"
