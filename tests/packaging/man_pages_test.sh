#!/usr/bin/env bash
# The man pages of the build folder: each renders without a warning of man, names its program,
# and describes every option that the program's --help names; each Japanese translation of --help
# names exactly the options of the English text, so that the Japanese page keeps up with it.
#   usage: man_pages_test.sh SOURCE_DIR BUILD_DIR PROGRAM...
set -euo pipefail
source_dir=$1
build=$2
shift 2
status=0
fail() { echo "FAIL: $*"; status=1; }

# The option heads of a help text: "--from FROM", "-n, --dry-run", one a line.
option_heads() { grep -oE '^  -[^ ]+(, --?[^ ]+)*( [A-Z]+)?' "$1" | sed 's/^  //' | LC_ALL=C sort; }
# Every long and short option a help text names in its option lines.
option_names() { option_heads "$1" | grep -o -- '--\?[A-Za-z][A-Za-z-]*' | LC_ALL=C sort -u; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-man-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
for program in "$@"; do
  case $program in
    zandrel-cli) translation=$source_dir/cli/help_ja.txt ;;
    zandrel) translation=$source_dir/ui/help_ja.txt ;;
    *) fail "no translation known for $program"; continue ;;
  esac
  "$build/bin/$program" --help >"$work/$program.help"
  diff <(option_heads "$work/$program.help" | grep -v '^--exclude-build') \
    <(option_heads "$translation" | grep -v '^--exclude-build') ||
    fail "$translation does not name the options of $program --help"
  [ -n "$(option_names "$work/$program.help")" ] || fail "no option found in $program --help"

  for page in "$build/man/en/$program.1.gz" "$build/man/ja/$program.1.gz"; do
    [ -f "$page" ] || { fail "no $page"; continue; }
    # As lintian reads a page: every warning of man or groff but lines that cannot be filled.
    warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
                 2>&1 >/dev/null | grep -v "cannot adjust line\|can't break line" || true)
    [ -z "$warnings" ] || fail "$page: $warnings"
    LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | sed 's/\xe2\x80\x90//g' >"$work/page"
    grep -q "^ *$program - " "$work/page" || fail "$page does not name $program"
    while read -r option; do
      grep -qe "$option\b" "$work/page" || fail "$page does not describe $option"
    done < <(option_names "$work/$program.help")
  done
  grep -q '^使用法\|^書式' <(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$build/man/ja/$program.1.gz" 2>/dev/null) ||
    fail "the Japanese page of $program has no 書式"
done
[ $status -eq 0 ] && echo "man pages of $*: every option of --help, both languages"
exit $status
