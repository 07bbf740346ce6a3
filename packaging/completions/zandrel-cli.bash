# bash completion for zandrel-cli: its options, the values of those that take a fixed set, and
# files and folders for the rest.
_zandrel_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  local IFS=$'\n'
  case $prev in
    --answer) COMPREPLY=($(compgen -W $'ask\nall\nconvert\nskip\ncancel' -- "$cur")); return ;;
    --unlisted) COMPREPLY=($(compgen -W $'skip\ncopy\ntext' -- "$cur")); return ;;
    --code-page) COMPREPLY=($(compgen -W $'bytes\n932\n936\n949\n950\n1252' -- "$cur")); return ;;
    --lang) COMPREPLY=($(compgen -W $'ja\nen' -- "$cur")); return ;;
    -j | --jobs) COMPREPLY=($(compgen -W $'1\n2\n4\n8' -- "$cur")); return ;;
    --from | --to | --exclude) COMPREPLY=(); return ;;
    --settings | --exclude-from) COMPREPLY=($(compgen -f -- "$cur")); return ;;
  esac
  local word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    [ "$word" = -- ] && { COMPREPLY=($(compgen -f -- "$cur")); return; }
  done
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W $'--from\n--to\n--answer\n--settings\n-n\n--dry-run\n--unlisted
--exclude\n--exclude-from\n--exclude-build\n--exclude-vcs\n--include-vcs\n--gitignore
--remove-partial\n--forms\n--title-case\n-j\n--jobs\n--code-page\n--lang\n--list-types\n-h\n--help\n-V\n--version\n--' -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -o bashdefault -F _zandrel_cli zandrel-cli
