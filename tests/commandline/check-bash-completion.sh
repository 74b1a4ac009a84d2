#!/usr/bin/env bash
# The bash completions made at build time, each sourced into a bash of its own and asked as
# bash asks it (COMP_WORDS, COMP_CWORD, the function that `complete` registered for the
# program): a table of command lines and what they complete to; then, for each program, that
# every option and command its --help lists is offered in its scope, and every choice of a value.
#
# Usage: check-bash-completion.sh BUILD_DIR BRIDGE WIDGET
set -euo pipefail
build=$(cd "$1" && pwd) bridge=$2 widget=$3
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-bash-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() { echo "check-bash-completion: $*" >&2; failures=$((failures + 1)); }

# What bash completes the words to, the last being the one under the cursor, sorted, one a
# line; run in $scratch, so that file names come from there.
completions() {
    local program=$1 output
    output=$(cd "$scratch" && bash --norc --noprofile -c '
        source "$1"
        shift
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"
        COMP_POINT=${#COMP_LINE}
        registered=$(complete -p "$1") || exit 3
        function=${registered#complete -F }
        function=${function%% *}
        COMPREPLY=()
        "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$build/commandline/bash/$program" "$@" 2>&1 </dev/null) || output="(bash failed: $output)"
    sed '/^$/d' <<<"$output" | sort
}

# Files to name: a picture, another file and a folder.
touch "$scratch/medium.png" "$scratch/picnic.txt"
mkdir "$scratch/pictures"

# Each case: the words ("|" between them, the last one under the cursor; "=" a word of its own,
# as bash makes it), and what they complete to, sorted, between spaces.
cases=(
    "oru-quota-widget|--fam                 => --family"
    "oru-quota-widget|--family|             => all medium small"
    "oru-quota-widget|--family|=            => all medium small"
    "oru-quota-widget|--family|=|           => all medium small"
    "oru-quota-widget|--family|=|m          => medium"
    "oru-quota-widget|--family=m            => --family=medium"
    "oru-quota-widget|--scheme|             => auto dark light"
    "oru-quota-widget|--contrast|           => auto high normal"
    "oru-quota-widget|--text|               => i3blocks json plain polybar waybar"
    "oru-quota-widget|--reset|c             => clock countdown"
    "oru-quota-widget|--figure|             => remaining used"
    "oru-quota-widget|--window|--anchor|b   => bottom-left bottom-right"
    "oru-quota-widget|--notify-a            => --notify-at"
    "oru-quota-widget|--scale|              =>"
    "oru-quota-widget|--output|pi           => pictures"
    "oru-quota-widget|--text-output|pi      => picnic.txt pictures"
    "oru-quota-widget|                      => describe gallery help placeholder render snapshot timeline"
    "oru-quota-widget|--once|t              => timeline"
    "oru-quota-widget|--output|render|--sv  => --svg"
    "oru-quota-widget|--family|small|re     => render"
    "oru-quota-widget|render|--fam          => --family"
    "oru-quota-widget|render|--family|      => medium small"
    "oru-quota-widget|render|--scheme|      => dark light"
    "oru-quota-widget|render|--contrast|    => high normal"
    "oru-quota-widget|render|--output|me    => medium.png"
    "oru-quota-widget|render|--now|         =>"
    "oru-quota-widget|render|--sv           =>"
    "oru-quota-widget|describe|--h          => --help"
    "oru-quota-widget|timeline|--          => --help --now --version"
    "oru-quota-widget|render|--scale|2|--o  => --output"
    "oru-widget-bridge|                     => --help --version"
    "oru-widget-bridge|--v                  => --version"
)
for case in "${cases[@]}"; do
    words=${case%%=>*}
    words=${words%"${words##*[! ]}"}
    expected=${case#*=> }
    [[ $case == *"=>" ]] && expected=
    IFS='|' read -r -a list <<<"$words|"
    got=$(completions "${list[@]}" | paste -sd ' ')
    [[ "$got" == "$expected" ]] || fail "'${words//|/ }' completes to '$got', not '$expected'"
done

completion_of() { completions "$@"; }
check_every_option "$bridge" "$widget"

((failures == 0)) || exit 1
echo "check-bash-completion: ${#cases[@]} command lines and every option pass"
