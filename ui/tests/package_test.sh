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
files=(./usr/bin/zandrel ./usr/bin/zandrel-cli ./usr/share/applications/zandrel.desktop
       ./usr/share/icons/hicolor/scalable/apps/zandrel.svg ./usr/share/zandrel/help/zandrel.html
       ./usr/share/metainfo/org.zandrel.Zandrel.metainfo.xml ./usr/share/doc/zandrel/copyright
       ./usr/share/doc/zandrel/changelog.gz)
for size in 16 22 24 32 48 64 128 256; do files+=("./usr/share/icons/hicolor/${size}x$size/apps/zandrel.png"); done
for program in zandrel zandrel-cli; do
  files+=("./usr/share/man/man1/$program.1.gz" "./usr/share/man/ja/man1/$program.1.gz"
          "./usr/share/bash-completion/completions/$program"
          "./usr/share/zsh/vendor-completions/_$program"
          "./usr/share/fish/vendor_completions.d/$program.fish")
done
for file in "${files[@]}"; do
  grep -qx -- "$file" "$out/contents" || { echo "MISSING: $file"; status=1; }
done
dpkg-deb -f "$deb" Package Version Depends
# Without a Japanese font every label shows boxes.
dpkg-deb -f "$deb" Depends | grep -q 'fonts-ipafont-gothic' || { echo "MISSING: fonts-ipafont-gothic"; status=1; }
# The libraries the programs link, as dpkg-shlibdeps finds them, and a long description.
for library in libc6 libstdc++6 libqt6widgets6 libqt6core6; do
  dpkg-deb -f "$deb" Depends | grep -q "\b$library (>= " || { echo "MISSING: $library"; status=1; }
done
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 5 ] || { echo "MISSING: a long description"; status=1; }
# The changelog's newest entry and the AppStream release are this version.
version=$(dpkg-deb -f "$deb" Version)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/zandrel/changelog.gz | gzip -dc | head -1 |
  grep -q "^zandrel ($version) " || { echo "the changelog does not start with $version"; status=1; }
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/metainfo/org.zandrel.Zandrel.metainfo.xml |
  grep -q "<release version=\"$version\"" || { echo "the metainfo has no release $version"; status=1; }
exit $status
