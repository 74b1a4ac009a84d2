# Asks zsh's completion system what it completes a command line to, as a person's TAB would:
# an interactive zsh on a pseudo-terminal, with compinit finding the completions in a folder
# (and keeping what it found in $HOME/.zcompdump for the next run),
# types the line and TAB. compadd is wrapped so that each match that would be offered is printed
# on a line of its own after a byte 1, which the echo of what was typed never holds; a byte 2
# says that the completion is over. Run with zsh -f.
#
# Usage: zsh -f zsh-complete.zsh COMPLETIONS_DIR COMMAND_LINE
zmodload zsh/zpty || exit 77
folder=$1 line=$2

zpty shell zsh -f -i
zpty -w shell "PROMPT= RPROMPT= PS2=; unsetopt zle_bracketed_paste 2>/dev/null"
zpty -w shell "fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u"
# Calls that only ask for matches (-O, -A, -D) pass; the others print the matches they offer.
# Once the completion is over the shell says so and ends, before a match is put in the line.
zpty -w shell 'compadd() {
    if [[ " $* " == *" -"[OAD]" "* ]]; then builtin compadd "$@"; return; fi
    local -a found
    builtin compadd -O found "$@"
    (( $#found )) && print -rl -- $'\''\x01'\''${^found}
    builtin compadd "$@"
}'
zpty -w shell 'completion-over() { print -r -- $'\''\x02'\''; exit 0 }'
zpty -w shell 'comppostfuncs=(completion-over)'
zpty -w shell "zstyle ':completion:*' insert-tab false"
zpty -w shell "bindkey '^I' complete-word"
zpty -w -n shell "$line"$'\t'

while zpty -r shell output; do
    output=${output//$'\r'/}
    [[ $output == *$'\x02'* ]] && break
    [[ $output == *$'\x01'* ]] && print -r -- ${output#*$'\x01'}
done
zpty -d shell
