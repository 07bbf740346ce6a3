# bash completion for zandrel, the desktop program: its options, and files and folders to drop.
_zandrel() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local IFS=$'\n'
  local word
  for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
    [ "$word" = -- ] && { COMPREPLY=($(compgen -f -- "$cur")); return; }
  done
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W $'-h\n--help\n--version\n--' -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}
complete -o filenames -o bashdefault -F _zandrel zandrel
