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
files=(bin/zandrel bin/zandrel-cli share/applications/zandrel.desktop
       share/icons/hicolor/scalable/apps/zandrel.svg share/metainfo/org.zandrel.Zandrel.metainfo.xml
       share/zandrel/help/zandrel.html share/doc/zandrel/copyright share/doc/zandrel/changelog.gz)
for size in 16 22 24 32 48 64 128 256; do files+=("share/icons/hicolor/${size}x$size/apps/zandrel.png"); done
for program in zandrel zandrel-cli; do
  files+=("share/man/man1/$program.1.gz" "share/man/ja/man1/$program.1.gz"
          "share/bash-completion/completions/$program" "share/zsh/vendor-completions/_$program"
          "share/fish/vendor_completions.d/$program.fish")
done
for file in "${files[@]}"; do
  if [ -e "$prefix/$file" ]; then echo "installed: $file"; else echo "MISSING: $file"; status=1; fi
done
"$validate" "$prefix/share/applications/zandrel.desktop"
grep -qx 'Exec=zandrel %F' "$prefix/share/applications/zandrel.desktop" || { echo "Exec line"; status=1; }
# File managers offer it for any file or folder (Exec takes files), but it claims no type of its
# own: it is never the handler of every folder or text file.
! grep -q '^MimeType=' "$prefix/share/applications/zandrel.desktop" || { echo "MimeType line"; status=1; }
# Each icon is of the size of its folder.
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/zandrel.png
  [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x$size" ] || { echo "size of $icon"; status=1; }
done
# man finds the installed pages, in Japanese with -L ja.
MANPATH=$prefix/share/man man -w zandrel-cli | grep -qx "$prefix/share/man/man1/zandrel-cli.1.gz" ||
  { echo "man zandrel-cli"; status=1; }
MANPATH=$prefix/share/man man -L ja -w zandrel | grep -qx "$prefix/share/man/ja/man1/zandrel.1.gz" ||
  { echo "man -L ja zandrel"; status=1; }
# The installed program finds its help beside it and answers as a Linux program does.
# The version is the project's own, as the build wrote it into CMakeCache.txt.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
"$prefix/bin/zandrel" --version | grep -qx "zandrel $version" || { echo "--version"; status=1; }
exit $status
