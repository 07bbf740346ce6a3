#!/usr/bin/env bash
# Builds the .deb of the build folder with CPack and lists its contents.
#   usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
out=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(ls "$out"/*.deb)
echo "package: $(basename "$deb")"
dpkg-deb -c "$deb" | awk '{print $NF}' | tee "$out/contents"
status=0
for file in ./usr/bin/zandrel ./usr/bin/zandrel-cli ./usr/share/applications/zandrel.desktop \
            ./usr/share/icons/hicolor/32x32/apps/zandrel.png \
            ./usr/share/icons/hicolor/16x16/apps/zandrel.png ./usr/share/zandrel/help/zandrel.html; do
  grep -qx -- "$file" "$out/contents" || { echo "MISSING: $file"; status=1; }
done
dpkg-deb -f "$deb" Package Version Depends
# Without a Japanese font every label shows boxes.
dpkg-deb -f "$deb" Depends | grep -q 'fonts-ipafont-gothic' || { echo "MISSING: fonts-ipafont-gothic"; status=1; }
exit $status
