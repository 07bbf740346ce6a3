#!/usr/bin/env bash
# The shell completions: each parses (bash -n, zsh -n, fish --no-execute) and offers every option
# that the program's --help names; bash's offers the values of --answer and the options for "-".
#   usage: completions_test.sh SOURCE_DIR BUILD_DIR PROGRAM...
set -euo pipefail
source_dir=$1
build=$2
shift 2
dir=$source_dir/packaging/completions
status=0
fail() { echo "FAIL: $*"; status=1; }
option_names() {
  grep -oE '^  -[^ ]+(, --?[^ ]+)*( [A-Z]+)?' "$1" | sed 's/^  //' | grep -o -- '--\?[A-Za-z][A-Za-z-]*' |
    LC_ALL=C sort -u
}
work=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-completions-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

for program in "$@"; do
  bash -n "$dir/$program.bash" || fail "bash -n $program.bash"
  zsh -n "$dir/_$program" || fail "zsh -n _$program"
  fish --no-execute "$dir/$program.fish" || fail "fish --no-execute $program.fish"
  "$build/bin/$program" --help >"$work/help"
  # What bash offers after "-", each option a line.
  function_name=_${program//-/_}
  bash -c "source '$dir/$program.bash'; COMP_WORDS=($program -); COMP_CWORD=1; $function_name;
           printf '%s\n' \"\${COMPREPLY[@]}\"" >"$work/bash-offers"
  while read -r option; do
    grep -qx -- "$option" "$work/bash-offers" || fail "bash does not offer $option for $program"
    long=${option#--}
    if [ "$long" != "$option" ]; then
      grep -q -- "-l $long\b" "$dir/$program.fish" || fail "fish does not offer $option for $program"
      grep -q -- "$option\b" "$dir/_$program" || fail "zsh does not offer $option for $program"
    else
      grep -q -- "-s ${option#-}\b" "$dir/$program.fish" || fail "fish does not offer $option for $program"
      grep -q -- "{$option[+=]\?," "$dir/_$program" || fail "zsh does not offer $option for $program"
    fi
  done < <(option_names "$work/help")
done
if [[ " $* " == *" zandrel-cli "* ]]; then
  answers=$(bash -c "source '$dir/zandrel-cli.bash'; COMP_WORDS=(zandrel-cli --answer c); COMP_CWORD=2;
                     _zandrel_cli; printf '%s\n' \"\${COMPREPLY[@]}\"" | LC_ALL=C sort | tr '\n' ' ')
  [ "$answers" = "cancel convert " ] || fail "bash offers '$answers' for --answer c"
fi
[ $status -eq 0 ] && echo "completions of $*: parsed by bash, zsh and fish, every option offered"
exit $status
