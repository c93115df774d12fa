#!/usr/bin/env bash
# The Debian package of a build tree: cpack makes it in a temporary folder, and its
# control data and contents must be those of an installed Twinbane.
# Usage: check_deb.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "check_deb: $tool is missing (scripts/setup-deps installs cmake, dpkg-dev and binutils)" >&2
    exit 1
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  echo "check_deb: cpack failed" >&2
  exit 1
}
deb="$work/twinbane_${version}_amd64.deb"
[ -f "$deb" ] || { echo "check_deb: no $deb" >&2; ls "$work" >&2; exit 1; }

failures=0
fail() { echo "check_deb: $*" >&2; failures=$((failures + 1)); }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = twinbane ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version is $(field Version)"
depends="$(field Depends)"
# libpoppler-qt5-1 comes from the shipped PDF viewer plug-in: dpkg-shlibdeps reads the
# plug-ins as well as the programs.
for needed in libqt5widgets5 libqt5core5a libqt5svg5 libc6 libpoppler-qt5-1; do
  grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed: $depends"
done

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for file in ./usr/bin/twinbane ./usr/bin/twinbane-scan \
  ./usr/share/applications/twinbane.desktop \
  ./usr/share/icons/hicolor/scalable/apps/twinbane.svg \
  ./usr/share/mime/packages/twinbane.xml ./usr/share/man/man1/twinbane.1 \
  ./usr/share/man/man1/twinbane-scan.1 ./usr/share/bash-completion/completions/twinbane-scan \
  ./usr/share/twinbane/English.lng ./usr/share/twinbane/Russian.lng \
  ./usr/share/twinbane/Help/English/help.html ./usr/share/twinbane/Sounds/warning.wav \
  ./usr/include/twinbane/twinbane_plugin.h \
  ./usr/share/twinbane/Plugins/SimilarImages/similar_images.so \
  ./usr/share/twinbane/Plugins/PdfViewer/pdf_viewer.so; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
# Nothing of the build: no test or benchmark program, nothing outside /usr.
if grep -E 'tests_|bench|fuzz|/lib/lib' <<<"$contents"; then fail "the package holds build files"; fi
if grep -vE '^\./usr(/|$)|^\./$' <<<"$contents"; then fail "the package writes outside /usr"; fi

# The programs are stripped: a package is no place for debug data.
mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
for program in bin/twinbane bin/twinbane-scan share/twinbane/Plugins/SimilarImages/similar_images.so \
  share/twinbane/Plugins/PdfViewer/pdf_viewer.so; do
  if readelf -S "$work/unpacked/usr/$program" | grep -q '\.debug_info'; then
    fail "$program carries debug data"
  fi
done
# The scanner runs from where the package puts it.
"$work/unpacked/usr/bin/twinbane-scan" --version >/dev/null || fail "twinbane-scan --version failed"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "check_deb: $(basename "$deb") ok"
