/*
 * Builds a bash completion script as one string from a command-line declaration. At run time the
 * script walks the words before the cursor to find the command in effect (its scope) and an option
 * still waiting for its value, then offers either that option's values or the names of options and
 * commands. The word lists and case patterns written here are what the script compares typed words
 * with, so every piece must spell scopes and names alike.
 */
#include "platform/foundation/BashCompletion.hpp"

#include "platform/foundation/ShellWord.hpp"

#include <vector>

namespace oru::platform {
namespace {

// Every name of `options` (the short one too), or of those that take a value, between spaces,
// with a space at each end so that " NAME " finds one.
std::string namesOf(const std::vector<OptionDeclaration>& options, bool valuedOnly) {
    std::string names = " ";
    for (const OptionDeclaration& option : options) {
        // The script takes the word after a listed option as its value, so a flag in this list
        // would swallow the next word.
        if (valuedOnly && option.isFlag()) continue;
        if (!option.shortName.empty()) names += option.shortName + " ";
        names += option.name + " ";
    }
    return names;
}

// The case that completes the value of each option of `scope` (a command, or "" for the
// program) that takes one and has something to offer.
void appendValueCases(std::string& script, std::string_view scope,
                      const std::vector<OptionDeclaration>& options) {
    for (const OptionDeclaration& option : options) {
        std::string reply;
        // Choices win over a path kind when an option has both.
        if (!option.choices.empty()) {
            std::string words;
            for (const std::string& choice : option.choices) {
                words += (words.empty() ? "" : " ") + choice;
            }
            // mapfile stores one candidate per line. $value stays unexpanded here, because the
            // script fills it in at completion time.
            reply =
                "mapfile -t COMPREPLY < <(compgen -W " + singleQuoted(words) + " -- \"$value\")";
        } else if (option.path != ValuePath::none) {
            // The filenames option makes readline treat the candidates as paths, for instance with
            // a slash after a directory. Its error output is dropped because compopt fails outside
            // a running completion.
            reply = std::string("compopt -o filenames 2>/dev/null\n") +
                    "        mapfile -t COMPREPLY < <(compgen " +
                    (option.path == ValuePath::directory ? "-d" : "-f") + " -- \"$value\")";
        } else {
            // No case is written, so COMPREPLY stays empty and nothing is offered for the value.
            continue;
        }
        // The script matches "$scope:$option" against this. For a command show with --family and
        // -f the pattern covers show:--family and show:-f; for the program's own options the part
        // before the colon is empty.
        std::string pattern = singleQuoted(std::string(scope) + ":" + option.name);
        if (!option.shortName.empty()) {
            pattern += "|" + singleQuoted(std::string(scope) + ":" + option.shortName);
        }
        script += "    " + pattern + ")\n        " + reply + "\n        ;;\n";
    }
}

}  // namespace

std::string bashCompletion(const CommandLineDeclaration& declaration) {
    // The definition and the final complete -F line must use the same name.
    const std::string function = "_" + functionNamePart(declaration.program);
    std::string commands;
    for (const CommandDeclaration& command : declaration.commands) {
        commands += (commands.empty() ? "" : " ") + command.name;
    }

    std::string script = "# bash completion for " + declaration.program +
                         "\n# Made from the command-line declaration of " + declaration.program +
                         ", as its usage text is; not to be edited.\n\n" + function + "() {\n";
    // With "--family sm" the loop stops at --family and takes sm as the value. With "--family =
    // sm" as three words it steps over the "=" first. A value already complete is skipped, so it
    // is never taken for a command.
    script += R"(    local cur=${COMP_WORDS[COMP_CWORD]} scope= option= value= prefix= i word
    # The options that take a value: the program's until a command is given, then the
    # command's.
    local valued=)" +
              singleQuoted(namesOf(declaration.options, true)) +
              R"(
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $valued == *" $word "* ]]; then
            # Its value is the next word, or the word after an "=" that bash made a word.
            if ((i + 1 == COMP_CWORD)); then
                option=$word
                [[ $cur == = ]] || value=$cur
                break
            fi
            if [[ ${COMP_WORDS[i + 1]} == = ]]; then
                ((i++))
                if ((i + 1 == COMP_CWORD)); then
                    option=$word
                    value=$cur
                    break
                fi
            fi
            ((i++))
        elif [[ -z $scope && $word != -* ]]; then
            case $word in
)";
    // A command's case swaps in its own list of valued options for the words that follow. A word
    // that names no command leaves the scope empty, so a later word can still set it.
    for (const CommandDeclaration& command : declaration.commands) {
        script +=
            "            " + singleQuoted(command.name) +
            ")\n                scope=" + singleQuoted(command.name) + "\n                valued=" +
            singleQuoted(namesOf(optionsOf(declaration, command), true)) + "\n                ;;\n";
    }
    // For the single word "--family=sm" the option is --family, the value sm and the prefix
    // "--family=". The prefix is put back before each candidate, since the candidate replaces the
    // whole word.
    script += R"(            esac
        fi
    done
    # A value in the same word as its option, where "=" breaks no word.
    if [[ -z $option && $cur == -*=* && $valued == *" ${cur%%=*} "* ]]; then
        option=${cur%%=*}
        value=${cur#*=}
        prefix=$option=
    fi

    COMPREPLY=()
    if [[ -n $option ]]; then
        case "$scope:$option" in
)";
    appendValueCases(script, "", declaration.options);
    for (const CommandDeclaration& command : declaration.commands) {
        appendValueCases(script, command.name, optionsOf(declaration, command));
    }
    // Returning here keeps option and command names from being offered where a value belongs.
    script += R"(        esac
        COMPREPLY=("${COMPREPLY[@]/#/$prefix}")
        return 0
    fi
    case $scope in
    '')
)";
    const std::string programOptions = "mapfile -t COMPREPLY < <(compgen -W " +
                                       singleQuoted(namesOf(declaration.options, false)) +
                                       " -- \"$cur\")";
    // Without commands the options are offered even for an empty word; with commands they appear
    // only once a dash is typed.
    if (commands.empty()) {
        script += "        " + programOptions + "\n";
    } else {
        script += "        if [[ $cur == -* ]]; then\n            " + programOptions +
                  "\n        else\n            mapfile -t COMPREPLY < <(compgen -W " +
                  singleQuoted(commands) + " -- \"$cur\")\n        fi\n";
    }
    script += "        ;;\n";
    for (const CommandDeclaration& command : declaration.commands) {
        script += "    " + singleQuoted(command.name) +
                  ")\n        mapfile -t COMPREPLY < <(compgen -W " +
                  singleQuoted(namesOf(optionsOf(declaration, command), false)) +
                  " -- \"$cur\")\n        ;;\n";
    }
    script +=
        "    esac\n}\ncomplete -F " + function + " " + singleQuoted(declaration.program) + "\n";
    return script;
}

}  // namespace oru::platform
