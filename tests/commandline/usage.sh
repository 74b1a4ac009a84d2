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
