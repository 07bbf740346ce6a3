#!/usr/bin/env bash
# Makes the Windows packages of the build folder (x86_64 or i686: win64 or win32) and checks them:
# the zip's file list and contents, its README.txt the one for users; then, under Wine in a prefix
# of its own, the installer run silently, the installed program's version, the Start-menu and
# Send-to entries, and a silent uninstall that leaves nothing in the user's profile but the
# settings file the program wrote: neither the install folder, nor the entries, nor the uninstall
# key. A second round installs with /D into a folder that already holds a file of the user's: the
# uninstall takes only what it installed.
#   usage: windows_package_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build=$2
out=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-windows-package.XXXXXX")
trap 'rm -rf "$out"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

sorted() { LC_ALL=C sort; }
with_crlf() { sed 's/$/\r/' "$1"; }
files_below() { (cd "$1" && find . -type f | sed 's|^\./||' | sorted); }

export WINEPREFIX=$build/wine-package
# No menu entries for the host's desktop from the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
wine() { "$source_dir/scripts/wine-run" "$@" | tr -d '\r'; }
# The uninstaller hands over to a copy of itself and returns at once: wait for every process of
# this prefix, which no other test uses.
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
settle() { "$wineserver" -w; }
unix_path() { wine winepath -u "$1"; }

key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zandrel'
wine cmd /c exit >/dev/null
appdata=$(unix_path "$(wine cmd /c echo %APPDATA%)")
shortcut=$appdata/Microsoft/Windows/Start\ Menu/Programs/Zandrel.lnk
send_to=$appdata/Microsoft/Windows/SendTo/Zandrel.lnk
settings=$appdata/Zandrel/Zandrel.ini
# The user's profile, but for the temporary folder (where the uninstaller's copy of itself waits
# for the next start of Windows to be removed): a file or folder a line.
profile=$(dirname "$(dirname "$appdata")")
temp=$(unix_path "$(wine cmd /c echo %TEMP%)")
profile_listing() { (cd "$profile" && find . -path "./${temp#"$profile"/}" -prune -o -print | sorted); }
# reg writes into a pipe in the ANSI code page, 932 under wine-run's Japanese locale.
reg_value() { wine reg query "$key" /v "$1" | iconv -f CP932 -t UTF-8 | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"; }
has_key() { wine reg query "$key" >/dev/null 2>&1; }

version_of() {
  local text
  text=$(wine "$1" --version) || { fail "$1 --version failed"; return; }
  [ "$text" = "$main $version" ] || fail "$1 --version says '$text', not '$main $version'"
}

# Installs into WIN_DIR (with /D unless it is the default), checks the installation, uninstalls
# and checks that only the file KEPT (a name, or nothing) is left in the folder, and only the
# settings file in the profile.
install_and_uninstall() {
  local win_dir=$1 default=$2 kept=$3 dir before
  dir=$(unix_path "$win_dir")
  echo "install $name-setup.exe into $win_dir"
  if [ -e "$dir" ] || [ -e "$shortcut" ] || [ -e "$send_to" ] || [ -e "$settings" ] || has_key; then
    echo "removing what an earlier run left in $WINEPREFIX"
    rm -rf "$dir" "$shortcut" "$send_to" "$(dirname "$settings")"
    wine reg delete "$key" /f >/dev/null 2>&1 || true
  fi
  local options=(/S)
  # /D= comes last and unquoted, so the folder holds no blank.
  [ "$win_dir" = "$default" ] || options+=("/D=$win_dir")
  if [ -n "$kept" ]; then
    mkdir -p "$dir"
    echo "the user's own" >"$dir/$kept"
  fi
  before=$(profile_listing)

  wine "$setup" "${options[@]}" || fail "the silent install failed"
  settle
  diff <(printf '%s\n' "${files[@]}" Uninstall.exe $kept | sorted) <(files_below "$dir") ||
    fail "the installed files"
  cmp "$portable/bin/$main.exe" "$dir/bin/$main.exe" || fail "the installed $main.exe is not the zip's"
  version_of "$dir/bin/$main.exe"
  [ -f "$shortcut" ] || fail "no Start-menu entry $shortcut"
  grep -aqF "bin\\$main.exe" "$shortcut" || fail "the Start-menu entry does not start $main.exe"
  if [ "$main" = zandrel ]; then
    [ -f "$send_to" ] || fail "no Send-to entry $send_to"
    grep -aqF "bin\\zandrel.exe" "$send_to" || fail "the Send-to entry does not start zandrel.exe"
  else
    [ ! -e "$send_to" ] || fail "a Send-to entry for the console program"
  fi
  [ "$(reg_value DisplayName)" = Zandrel ] || fail "DisplayName"
  [ "$(reg_value DisplayVersion)" = "$version" ] || fail "DisplayVersion is '$(reg_value DisplayVersion)'"
  [ "$(reg_value InstallLocation)" = "$win_dir" ] || fail "InstallLocation is '$(reg_value InstallLocation)'"
  [ "$(reg_value UninstallString)" = "\"$win_dir\\Uninstall.exe\"" ] ||
    fail "UninstallString is '$(reg_value UninstallString)'"
  # The settings file, as the desktop program leaves it when it exits.
  mkdir -p "$(dirname "$settings")"
  printf '[Rename]\r\nfrom=MyApp\r\nto=NewTool\r\n' >"$settings"

  wine "$dir/Uninstall.exe" /S || fail "the silent uninstall failed"
  settle
  if [ -n "$kept" ] && [ ! -f "$dir/$kept" ]; then
    fail "the uninstall removed $kept, which it had not installed"
  elif [ -n "$kept" ]; then
    [ "$(files_below "$dir")" = "$kept" ] || fail "the uninstall left in $dir: $(files_below "$dir")"
    [ -z "$(cd "$dir" && find . -mindepth 1 -type d)" ] || fail "the uninstall left folders in $dir"
    rm -rf "$dir"
  else
    [ ! -e "$dir" ] || { fail "the uninstall left $dir:"; find "$dir"; }
  fi
  [ ! -e "$shortcut" ] || fail "the uninstall left $shortcut"
  [ ! -e "$send_to" ] || fail "the uninstall left $send_to"
  ! has_key || fail "the uninstall left $key"
  [ -f "$settings" ] || fail "the uninstall removed the settings file"
  diff <(echo "$before") <(profile_listing) | grep '^[<>]' >"$out/profile-changes" || true
  printf '> %s\n' ./AppData/Roaming/Zandrel ./AppData/Roaming/Zandrel/Zandrel.ini |
    diff - "$out/profile-changes" || fail "the profile changed beyond the settings file"
  rm -rf "$(dirname "$settings")"
}

"$source_dir/scripts/windows-package" "$build" "$out" >/dev/null
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")
case $(sed -n 's/^CMAKE_STRIP:[A-Z]*=//p' "$build/CMakeCache.txt") in
  */i686-*) arch=win32 machine=014c ;;
  *) arch=win64 machine=8664 ;;
esac
name=zandrel-$version-$arch
zip=$out/$name.zip
setup=$out/$name-setup.exe
[ -f "$zip" ] && [ -f "$setup" ] || { echo "FAIL: no $name.zip and $name-setup.exe in $out"; exit 1; }

# The desktop program leads when it is built, the command line otherwise.
files=(LICENSE.txt README.txt bin/zandrel-cli.exe share/zandrel/help/zandrel.html)
main=zandrel-cli
if [ -f "$build/bin/zandrel.exe" ]; then
  files+=(bin/zandrel.exe)
  main=zandrel
fi

# The zip: one folder named after the version, holding exactly these files.
diff <(printf "$name/%s\n" "${files[@]}" | sorted) <(unzip -Z1 "$zip" | sorted) ||
  fail "the zip's file list"
rm -rf "$out/portable"
unzip -q "$zip" -d "$out/portable"
portable=$out/portable/$name
# The machine of a Windows program, from its PE header: 8664 (x86_64) or 014c (i686).
pe_machine() {
  local header
  header=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j$((header + 4)) -N2 "$1" | tr -d ' '
}
[ "$(pe_machine "$portable/bin/$main.exe")" = "$machine" ] || fail "$main.exe of $name is not for $machine"
[ "$(pe_machine "$setup")" = "$machine" ] || fail "$name-setup.exe is not for $machine"
# For users, in Japanese and English, UTF-8 with a byte-order mark and CR LF; not the README of
# this repository.
cmp <({ printf '\xef\xbb\xbf'; sed "s/@VERSION@/$version/" "$source_dir/packaging/windows/README.txt" |
        with_crlf /dev/stdin; }) "$portable/README.txt" ||
  fail "README.txt: packaging/windows/README.txt with the version, a byte-order mark and CR LF"
grep -q "^Zandrel $version" <(tail -c +4 "$portable/README.txt") || fail "README.txt names no version"
# What a user looks for: how to drop, the Send-to entry, the settings file, how to uninstall.
for text in ドロップ 'Drag files' 送る 'Send to' '%APPDATA%\Zandrel\Zandrel.ini' アンインストール \
            Uninstalling; do
  grep -qF "$text" "$portable/README.txt" || fail "README.txt does not say $text"
done
licence=$source_dir/packaging/windows/LICENSE.txt
for candidate in LICENSE LICENSE.txt LICENSE.md COPYING; do
  [ -f "$source_dir/$candidate" ] && { licence=$source_dir/$candidate; break; }
done
cmp <(with_crlf "$licence") "$portable/LICENSE.txt" || fail "LICENSE.txt: $licence with CR LF"
cmp "$source_dir/ui/help/zandrel.html" "$portable/share/zandrel/help/zandrel.html" || fail "the help"

# Per user, without administrator rights.
grep -aq 'requestedExecutionLevel level="asInvoker"' "$setup" || fail "the installer asks for elevation"
version_of "$portable/bin/$main.exe"

default_dir="$(wine cmd /c echo %LOCALAPPDATA%)\\Programs\\Zandrel"
install_and_uninstall "$default_dir" "$default_dir" ""
install_and_uninstall 'C:\ツール\Zandrel' "$default_dir" 'メモ.txt'
[ $status -eq 0 ] && echo "installed $name-setup.exe twice, ran $main.exe --version, uninstalled"
exit $status
