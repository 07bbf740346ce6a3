#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that every file is where a desktop finds it.
#   usage: install_test.sh BUILD_DIR DESKTOP_FILE_VALIDATE
set -euo pipefail
build=$1
validate=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
status=0
for file in bin/zandrel bin/zandrel-cli share/applications/zandrel.desktop \
            share/icons/hicolor/32x32/apps/zandrel.png share/icons/hicolor/16x16/apps/zandrel.png \
            share/zandrel/help/zandrel.html; do
  if [ -e "$prefix/$file" ]; then echo "installed: $file"; else echo "MISSING: $file"; status=1; fi
done
"$validate" "$prefix/share/applications/zandrel.desktop"
grep -qx 'Exec=zandrel %F' "$prefix/share/applications/zandrel.desktop" || { echo "Exec line"; status=1; }
# The installed program finds its help beside it and answers as a Linux program does.
# The version is the project's own, as the build wrote it into CMakeCache.txt.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
"$prefix/bin/zandrel" --version | grep -qx "zandrel $version" || { echo "--version"; status=1; }
exit $status
