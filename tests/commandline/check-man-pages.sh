#!/usr/bin/env bash
# The manual pages made at build time, one check at a time:
#   render   man renders each page without a warning, and lexgrog finds its NAME line
#   options  each page lists every option and command that the program's --help lists
#   readme   the exit statuses, files and variables of the hand-written sections are ones the
#            README names too
#
# Usage: check-man-pages.sh render|options|readme BUILD_DIR SOURCE_DIR BRIDGE WIDGET
set -euo pipefail
check=$1 build=$(cd "$2" && pwd) source=$3
programs=("$4" "$5")
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh"

failures=0
fail() { echo "check-man-pages: $*" >&2; failures=$((failures + 1)); }

# The page as a reader sees it, without bold, underlines, hyphenation or justification, wide
# enough for no line to wrap: sections at the margin, subsections (commands) three spaces in,
# paragraphs and tags seven, the text of a tag fourteen.
rendered() {
    MANWIDTH=200 man --no-hyphenation --no-justification -l "$1" 2>/dev/null | col -bx
}

# The tags of the tagged paragraphs of section $2 of page $1, one a line.
tags_of() {
    rendered "$1" | awk -v section="$2" '
        /^[A-Z]/ { inside = ($0 == section); next }
        inside && /^       [^ ]/ { sub(/^ +/, ""); sub(/  .*/, ""); print }
    '
}

for executable in "${programs[@]}"; do
    program=$(basename "$executable")
    page="$build/commandline/man/man1/$program.1"
    [[ -f "$page" ]] || { fail "$program: no page at $page"; continue; }
    case $check in
    render)
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
            fail "$program: man fails on its page"
        [[ -z "$warnings" ]] || fail "$program: man warns of its page: $warnings"
        name=$(lexgrog "$page") || fail "$program: lexgrog finds no NAME in its page"
        [[ "$name" == *": \"$program - "?*'"' ]] || fail "$program: lexgrog reads its NAME as $name"
        ;;
    options)
        text=$(rendered "$page")
        while read -r scope option _; do
            # Each option is listed, in OPTIONS or under its command, where it stands at the
            # start of a tag.
            if [[ $scope == - ]]; then
                section=$(awk '/^OPTIONS$/ { on = 1; next } /^[A-Z]/ { on = 0 } on' <<<"$text")
            else
                section=$(awk -v command="$scope" '
                    $0 == "   " command { on = 1; next } /^   [a-z]/ || /^[A-Z]/ { on = 0 } on' \
                    <<<"$text")
            fi
            grep -qE -- "^       (-[a-z], )?$option( |,|\$)" <<<"$section" ||
                fail "$program: its page lists no $option for ${scope/#-/the program}"
        done < <(usage_options "$executable")
        while read -r command; do
            grep -qx "   $command" <<<"$text" || fail "$program: its page has no command $command"
            grep -qE -- "^       $program $command( |\$)" <<<"$text" ||
                fail "$program: its synopsis has no command $command"
        done < <(usage_commands "$executable")
        ;;
    readme)
        readme="$source/README.md"
        while read -r status; do
            [[ $status == 0 ]] && continue
            grep -qw -- "$status" "$readme" || fail "$program: README names no exit status $status"
        done < <(tags_of "$page" "EXIT STATUS")
        while read -r variables; do
            for variable in ${variables//,/}; do
                grep -q -- "$variable" "$readme" ||
                    fail "$program: README names no variable $variable"
            done
        done < <(tags_of "$page" ENVIRONMENT)
        while read -r file; do
            # Each file by its last component, such as quota.json, which the README names
            # in its own words (<app group> for the one set at build time).
            name=$(basename "$file")
            grep -qF -- "$name" "$readme" || fail "$program: README names no file $name"
        done < <(tags_of "$page" FILES)
        ;;
    *)
        echo "check-man-pages: no check $check" >&2
        exit 2
        ;;
    esac
done
((failures == 0)) || exit 1
echo "check-man-pages: $check: both pages pass"
