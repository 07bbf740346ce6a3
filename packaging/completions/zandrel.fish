# fish completion for zandrel, the desktop program: its options, and files and folders to drop.
complete -c zandrel -s h -l help -d 'print the help'
complete -c zandrel -l version -d 'print the version'
