#!/usr/bin/env bash
# The zsh completions made at build time: zsh reads each without executing it and finds no
# syntax error; then an interactive zsh whose compinit finds them is asked to complete command
# lines (zsh-complete.zsh), a table of them and what they complete to; last, for each program,
# every option and command its --help lists is offered in its scope, and every choice of a
# value.
#
# Usage: check-zsh-completion.sh BUILD_DIR BRIDGE WIDGET
set -euo pipefail
build=$(cd "$1" && pwd) bridge=$2 widget=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/usage.sh"
command -v zsh >/dev/null || { echo "check-zsh-completion: no zsh" >&2; exit 77; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-zsh-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home"
mkdir -p "$HOME" "$scratch/files/pictures"
touch "$scratch/files/medium.png" "$scratch/files/picnic.txt"

failures=0
fail() { echo "check-zsh-completion: $*" >&2; failures=$((failures + 1)); }

for program in oru-widget-bridge oru-quota-widget; do
    said=$(zsh -n "$build/commandline/zsh/_$program" 2>&1) ||
        fail "$program: zsh reads its completion with errors: $said"
done

# What zsh completes the command line to, sorted, one a line; in $scratch/files, so that file
# names come from there.
completions() {
    local output
    output=$(cd "$scratch/files" && zsh -f "$here/zsh-complete.zsh" "$build/commandline/zsh" "$1" \
        2>&1 </dev/null) || output="(zsh failed: $output)"
    sed '/^$/d' <<<"$output" | sort -u
}

# Each case: the command line up to the cursor, "%", and what it completes to, sorted.
cases=(
    "oru-quota-widget --fam%                => --family"
    "oru-quota-widget --family %            => all medium small"
    "oru-quota-widget --family=m%           => medium"
    "oru-quota-widget --scheme %            => auto dark light"
    "oru-quota-widget --text %              => i3blocks json plain polybar waybar"
    "oru-quota-widget --window --anchor b%  => bottom-left bottom-right"
    "oru-quota-widget --scale %             =>"
    "oru-quota-widget --output pi%          => pictures"
    "oru-quota-widget --text-output pi%     => picnic.txt pictures"
    "oru-quota-widget %                     => describe gallery help placeholder render snapshot timeline"
    "oru-quota-widget --family small re%    => render"
    "oru-quota-widget --output render --sv% => --svg"
    "oru-quota-widget render --family %     => medium small"
    "oru-quota-widget render --contrast %   => high normal"
    "oru-quota-widget render --output me%   => medium.png"
    "oru-quota-widget render --sv%          =>"
    "oru-quota-widget describe --h%         => --help"
    "oru-widget-bridge --%                  => --help --version"
)
check_command_lines "${cases[@]}"

# The words as one command line.
completion_of() { completions "$*"; }
check_every_option "$bridge" "$widget"

((failures == 0)) || exit 1
echo "check-zsh-completion: ${#cases[@]} command lines and every option pass"
