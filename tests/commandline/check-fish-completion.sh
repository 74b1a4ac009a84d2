#!/usr/bin/env bash
# The fish completions made at build time: fish reads each without executing it and finds no
# syntax error; then each is sourced into a fish of its own and asked to complete command lines
# (complete -C), a table of them and what they complete to; last, for each program, every
# option and command its --help lists is offered in its scope, and every choice of a value.
#
# Usage: check-fish-completion.sh BUILD_DIR BRIDGE WIDGET
set -euo pipefail
build=$(cd "$1" && pwd) bridge=$2 widget=$3
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh"
command -v fish >/dev/null || { echo "check-fish-completion: no fish" >&2; exit 77; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/oru-fish-completion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
# fish keeps nothing of its own outside the scratch folder.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
mkdir -p "$HOME"

failures=0
fail() { echo "check-fish-completion: $*" >&2; failures=$((failures + 1)); }

for program in oru-widget-bridge oru-quota-widget; do
    said=$(fish --no-config --no-execute "$build/commandline/fish/$program.fish" 2>&1) ||
        fail "$program: fish reads its completion with errors: $said"
done

# What fish completes the command line to, without descriptions, sorted, one a line; run in
# $scratch/files, so that file names come from there.
completions() {
    local program=${1%% *} output
    output=$(cd "$scratch/files" && fish --no-config -c 'source $argv[1]; complete -C $argv[2]' \
        "$build/commandline/fish/$program.fish" "$1" 2>&1 </dev/null) || output="(fish failed: $output)"
    cut -f1 <<<"$output" | sed '/^$/d' | sort
}

mkdir -p "$scratch/files/pictures"
touch "$scratch/files/medium.png" "$scratch/files/picnic.txt"

# Each case: the command line up to the cursor, "%", and what it completes to, sorted.
cases=(
    "oru-quota-widget --fam%                => --family"
    "oru-quota-widget --family %            => all medium small"
    "oru-quota-widget --family=m%           => --family=medium"
    "oru-quota-widget --scheme %            => auto dark light"
    "oru-quota-widget --text %              => i3blocks json plain polybar waybar"
    "oru-quota-widget --window --anchor b%  => bottom-left bottom-right"
    "oru-quota-widget --scale %             =>"
    "oru-quota-widget --output pi%          => pictures/"
    "oru-quota-widget --output=pi%          => --output=pictures/"
    "oru-quota-widget --text-output pi%     => picnic.txt pictures/"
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
echo "check-fish-completion: ${#cases[@]} command lines and every option pass"
