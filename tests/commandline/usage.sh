# Reads a program's usage text (what --help prints, made from the same command-line
# declaration as its manual page and its completions) for the tests of those: what they must
# offer is what the usage says. Sourced.

# One line for each option the usage of the program $1 lists: its scope ("-" for the program's,
# else the command's name), its name, and its value as shown ("small|medium", "FILE"), if any.
# An option with a short name gives a line for each name.
usage_options() {
    "$1" --help | awk '
        function take(line, scope,    names, count, index_) {
            sub(/^ +/, "", line)
            sub(/  .*/, "", line)
            split(line, fields, " ")
            count = split(fields[1], names, ",")
            for (index_ = 1; index_ <= count; index_++) {
                value = (2 in fields && fields[2] != "...") ? fields[2] : ""
                print scope, names[index_], value
            }
        }
        /^Options:$/ { scope = "-"; next }
        /^Commands:$/ { scope = ""; next }
        scope != "-" && /^[a-z][a-z0-9-]*$/ { command = $0; scope = ""; next }
        command != "" && /^  Options:$/ { scope = command; next }
        scope == "-" && /^  -/ { take($0, scope) }
        scope != "-" && scope != "" && /^    -/ { take($0, scope) }
    '
}

# The commands the usage of the program $1 lists, one a line.
usage_commands() {
    "$1" --help | awk '
        /^Commands:$/ { listing = 1; next }
        listing && /^[a-z][a-z0-9-]*$/ { print }
    '
}

# The choices of a value as the usage shows it ("small|medium|all"), one a line; nothing for a
# value that is a name ("FILE", "T", "FILE.png|FILE.svg").
choices_of() {
    [[ $1 == *"|"* && $1 =~ ^[a-z0-9|-]+$ ]] || return 0
    tr '|' '\n' <<<"$1"
}

# Checks, for each program $@, that its completion offers every option and command that its
# usage lists, in its scope, and every choice of a value: all the options that "-" completes to
# in each scope, and what each option with choices completes to. The sourcing script defines
# `completion_of WORD...` (what the shell completes the words to, the last being the one under
# the cursor, "" for a new word; one a line) and `fail MESSAGE`.
check_every_option() {
    local executable program scope option value scope_seen offered expected got commands
    local -a before
    for executable in "$@"; do
        program=$(basename "$executable")
        scope_seen=
        while read -r scope option value; do
            before=("$program")
            [[ $scope == - ]] || before+=("$scope")
            if [[ $scope != "$scope_seen" ]]; then
                offered=$(completion_of "${before[@]}" -)
                scope_seen=$scope
            fi
            grep -qxF -- "$option" <<<"$offered" ||
                fail "$program: '${before[*]} -' does not offer $option"
            expected=$(choices_of "$value" | sort | paste -sd ' ')
            [[ -n $expected ]] || continue
            got=$(completion_of "${before[@]}" "$option" "" | paste -sd ' ')
            [[ "$got" == "$expected" ]] ||
                fail "$program: '${before[*]} $option' completes to '$got', not '$expected'"
        done < <(usage_options "$executable")
        commands=$(usage_commands "$executable" | sort | paste -sd ' ')
        if [[ -n $commands ]]; then
            got=$(completion_of "$program" "" | paste -sd ' ')
            [[ "$got" == "$commands" ]] ||
                fail "$program: offers the commands '$got', not '$commands'"
        fi
    done
}

# Checks each case of $@, "LINE% => EXPECTED": the command line up to the cursor ("%") completes
# to EXPECTED, sorted, between spaces. The sourcing script defines `completions LINE` (one a
# line) and `fail MESSAGE`.
check_command_lines() {
    local case line expected got
    for case in "$@"; do
        line=${case%%%*}
        expected=${case#*=>}
        expected=${expected# }
        got=$(completions "$line" | paste -sd ' ')
        [[ "$got" == "$expected" ]] || fail "'$line' completes to '$got', not '$expected'"
    done
}
