/*
 * Turns a command-line declaration into the text of a fish script. The script first defines a
 * function that works out which scope the words before the cursor are in, then lists `complete`
 * lines whose conditions call that function, so both must use the same scope names: the empty
 * string for the program, the command's name otherwise. Text from the declaration is mostly put in
 * through one quoting helper.
 */
#include "platform/foundation/FishCompletion.hpp"

#include "platform/foundation/ShellWord.hpp"

#include <vector>

namespace oru::platform {
namespace {

// `text` in single quotes, for fish to take as it is, its line breaks as spaces.
std::string quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // Within single quotes fish treats only the quote and the backslash as escapable, so
        // "it's" becomes 'it\'s'.
        if (c == '\'' || c == '\\') quoted += '\\';
        quoted += c == '\n' ? ' ' : c;
    }
    return quoted + "'";
}

// The name of the function that finds a command line's scope ("__oru_quota_widget_scope").
std::string functionName(std::string_view program) {
    return "__" + functionNamePart(program) + "_scope";
}

// The names of the options that take a value, each quoted, between spaces.
std::string valuedNames(const std::vector<OptionDeclaration>& options) {
    // Each name brings its own leading space, so the result can directly follow `set -l valued`;
    // with no such options the list is simply empty. An option -o, --out that takes a value gives
    // " '-o' '--out'".
    std::string names;
    for (const OptionDeclaration& option : options) {
        if (option.isFlag()) continue;
        if (!option.shortName.empty()) names += " " + quoted(option.shortName);
        names += " " + quoted(option.name);
    }
    return names;
}

// A `complete` line for each of `options`, offered in `scope`.
void appendOptions(std::string& script, const std::string& head, std::string_view scope,
                   const std::vector<OptionDeclaration>& options) {
    for (const OptionDeclaration& option : options) {
        std::string line = head + " -n " + quoted(scope);
        if (!option.shortName.empty()) {
            // fish wants the bare letters here, so the leading dash is dropped, and below the two
            // dashes of the long name: "--out" becomes 'out'.
            line += " -s " + quoted(std::string_view(option.shortName).substr(1));
        }
        line += " -l " + quoted(std::string_view(option.name).substr(2));
        // Choices come before the path kind, and a flag gets no value switch at all. With -x a
        // value is required and files are not offered.
        if (!option.choices.empty()) {
            std::string choices;
            for (const std::string& choice : option.choices) {
                choices += (choices.empty() ? "" : " ") + choice;
            }
            line += " -x -a " + quoted(choices);
        } else if (option.path == ValuePath::directory) {
            // The quotes delay the substitution until completion time; unquoted, it would run once
            // as the script loads.
            line += " -x -a '(__fish_complete_directories)'";
        } else if (option.path == ValuePath::file) {
            // -F brings files back for this value despite the program-wide -f.
            line += " -r -F";
        } else if (!option.isFlag()) {
            line += " -x";
        }
        script += line + " -d " + quoted(option.description) + "\n";
    }
}

}  // namespace

std::string fishCompletion(const CommandLineDeclaration& declaration) {
    const std::string& program = declaration.program;
    const std::string function = functionName(program);
    std::string script = "# fish completion for " + program +
                         "\n# Made from the command-line declaration of " + program +
                         ", as its usage text is; not to be edited.\n\n";
    // A word after a value-taking option is skipped, so a value spelled like a command does not
    // set the scope. The first command found settles it.
    script +=
        "# Whether the words before the cursor are in the scope named: a command's, or the\n"
        "# program's (\"\") until a command is given.\n"
        "function " +
        function +
        "\n"
        "    set -l words (commandline -opc)\n"
        "    set -e words[1]\n"
        "    set -l scope ''\n"
        "    # The options that take a value, whose value is the next word.\n"
        "    set -l valued" +
        valuedNames(declaration.options) +
        "\n"
        "    set -l skip 0\n"
        "    for word in $words\n"
        "        if test $skip = 1\n"
        "            set skip 0\n"
        "        else if contains -- $word $valued\n"
        "            set skip 1\n"
        "        else if test -z \"$scope\"\n"
        "            switch $word\n";
    for (const CommandDeclaration& command : declaration.commands) {
        script += "                case " + quoted(command.name) +
                  "\n                    set scope " + quoted(command.name) +
                  "\n                    set valued" +
                  valuedNames(optionsOf(declaration, command)) + "\n";
    }
    script +=
        "            end\n"
        "        end\n"
        "    end\n"
        "    test \"$scope\" = \"$argv[1]\"\n"
        "end\n\n";

    const std::string head = "complete -c " + quoted(program);
    script += "# No files but where a value names one.\n" + head + " -f\n";
    const std::string programScope = function + " \"\"";
    for (const CommandDeclaration& command : declaration.commands) {
        script += head + " -n " + quoted(programScope) + " -a " + quoted(command.name) + " -d " +
                  quoted(command.description) + "\n";
    }
    appendOptions(script, head, programScope, declaration.options);
    for (const CommandDeclaration& command : declaration.commands) {
        appendOptions(script, head, function + " " + command.name, optionsOf(declaration, command));
    }
    return script;
}

}  // namespace oru::platform
