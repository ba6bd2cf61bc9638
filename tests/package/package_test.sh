#!/usr/bin/env bash
# package_test.sh DEB RENDER VERSION BUILD_FOLDER: unpacks the package into a temporary root with dpkg -x
# and checks it there: lumik --version, lumik run on a rendered chart photograph (as BMP and as PNG, so
# that the packaged imgctl is the one loaded), no build folder on any run path, the programs' libraries
# found, the desktop entry (desktop-file-validate), the icons, the manual page, and lintian without errors.
set -uo pipefail

deb=$1 render=$2 version=$3 build=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

[ -f "$deb" ] || { echo "FAIL: no package at $deb"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root="$work/root"
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x"; exit 1; }

lumik="$root/usr/bin/lumik"
main_body="$root/usr/lib/lumik/MainBody"

# The one version.
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] && pass "package version $version" || fail "package version"
got=$("$lumik" --version 2>&1)
[ "$got" = "lumik $version" ] && pass "lumik --version says '$got'" || fail "lumik --version says '$got'"
case "$(basename "$deb")" in
  "lumik_${version}_$(dpkg --print-architecture).deb") pass "file name $(basename "$deb")" ;;
  *) fail "file name $(basename "$deb")" ;;
esac
depends=$(dpkg-deb -f "$deb" Depends)
for library in libpng16 libtiff6 libjpeg62-turbo libqt6widgets6; do
  case "$depends" in *"$library"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done
pass "Depends: $depends"

# Every file the package promises.
for file in usr/bin/lumik usr/lib/lumik/LumikRun usr/lib/lumik/MainBody/LumikE usr/lib/lumik/MainBody/LumikJ \
            usr/lib/lumik/MainBody/libimgctl.so usr/lib/lumik/MainBody/liblumikrt.so \
            usr/lib/lumik/MainBody/tools/HVCross.ico usr/lib/lumik/MainBody/tools/45Cross.ico \
            usr/share/applications/lumik.desktop usr/share/icons/hicolor/48x48/apps/lumik.png \
            usr/share/icons/hicolor/256x256/apps/lumik.png usr/share/man/man1/lumik.1.gz \
            usr/share/doc/lumik/copyright; do
  [ -f "$root/$file" ] || fail "missing /$file"
done

# Run paths: the package's own folders, never the build folder.
for file in usr/bin/lumik usr/lib/lumik/LumikRun usr/lib/lumik/MainBody/LumikE usr/lib/lumik/MainBody/LumikJ; do
  paths=$(readelf -d "$root/$file" | grep -E 'R(UN)?PATH' || true)
  case "$paths" in *"$build"*) fail "/$file keeps the build folder on its run path: $paths" ;; esac
done
for file in usr/lib/lumik/LumikRun usr/lib/lumik/MainBody/LumikE usr/lib/lumik/MainBody/LumikJ; do
  missing=$(LD_TRACE_LOADED_OBJECTS=1 "$root/$file" 2>&1 | grep "not found" || true)
  [ -z "$missing" ] || fail "/$file lacks libraries: $missing"
done
LD_TRACE_LOADED_OBJECTS=1 "$root/usr/lib/lumik/LumikRun" | grep -q "$main_body/liblumikrt.so" &&
  pass "LumikRun takes the packaged liblumikrt.so" || fail "LumikRun does not take the packaged liblumikrt.so"

# The whole road on a rendered chart photograph, as BMP and as PNG.
"$render" "$work/chart" >/dev/null || { echo "FAIL: $render"; exit 1; }
IFS=$'\t' read -r name wedge direction drag expected < "$work/chart/chart_selections.tsv"
bmptopnm "$work/chart/chart.bmp" 2>/dev/null | pnmtopng > "$work/chart/chart.png" || fail "netpbm could not make the PNG"
reference=""
for photo in "$work/chart/chart.bmp" "$work/chart/chart.png"; do
  out=$(LD_DEBUG=files "$lumik" run "$photo" --select "$drag" --wedge "$wedge" --direction "$direction" --json 2>"$work/debug")
  code=$?
  [ $code -eq 0 ] || { fail "lumik run $photo exited $code"; cat "$work/debug" | grep -v "^ *[0-9]*:" ; continue; }
  resolution=$(sed -n 's/.*"resolution":\([0-9]*\).*/\1/p' <<<"$out")
  [ -n "$resolution" ] || { fail "no resolution for $photo: $out"; continue; }
  # Within a tenth of the renderer's answer for wedge "$name".
  if [ $(( (resolution - expected) * (resolution - expected) * 100 )) -le $(( expected * expected )) ]; then
    pass "lumik run $(basename "$photo"): $resolution lines (the renderer says about $expected)"
  else
    fail "lumik run $(basename "$photo"): $resolution lines, the renderer says about $expected"
  fi
  json=$(sed 's/"file":"[^"]*",//' <<<"$out")
  if [ -z "$reference" ]; then reference=$json; elif [ "$json" != "$reference" ]; then fail "the PNG gives another report"; fi
done
grep -Eq "needed by $root/usr/(bin/\.\./)?lib/lumik/MainBody/libimgctl\.so" "$work/debug" &&
  pass "the PNG went through the packaged libimgctl.so" || fail "the packaged libimgctl.so was not the one loaded"

# The desktop entry, the icons and the manual page.
desktop-file-validate "$root/usr/share/applications/lumik.desktop" && pass "desktop-file-validate" ||
  fail "desktop-file-validate"
grep -q '^Name\[ja\]=' "$root/usr/share/applications/lumik.desktop" && grep -q '^MimeType=.*image/tiff' \
  "$root/usr/share/applications/lumik.desktop" || fail "the desktop entry lacks the Japanese name or the formats"
for size in 48 256; do
  dimensions=$(pngtopam "$root/usr/share/icons/hicolor/${size}x${size}/apps/lumik.png" 2>/dev/null | pamfile)
  case "$dimensions" in *" $size by $size "*) ;; *) fail "the ${size}px icon is '$dimensions'" ;; esac
done
zcat "$root/usr/share/man/man1/lumik.1.gz" | grep -q -- 'press at X1,Y1' && pass "man page documents the commands" ||
  fail "the man page lacks the commands"

# lintian: no errors; its warnings are listed.
if lintian --version >/dev/null 2>&1; then
  lintian --allow-root --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1
  cat "$work/lintian"
  if grep -q '^E:' "$work/lintian"; then fail "lintian reports errors"; else pass "lintian: no errors"; fi
else
  fail "lintian is not installed"
fi

echo "package checks: $failures failed"
[ $failures -eq 0 ]
