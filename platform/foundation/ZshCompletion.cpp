/*
 * Builds the completion script as one string, in which text passes two layers of quoting: field()
 * escapes what zsh's completion functions would read as syntax, then singleQuoted() makes the
 * result a shell word. A program without commands gets a single _arguments call. One with commands
 * gets a first call that sets a state, and a case on that state that either lists the commands or
 * completes the options of the one given.
 */
#include "platform/foundation/ZshCompletion.hpp"

#include "platform/foundation/ShellWord.hpp"

#include <vector>

namespace oru::platform {
namespace {

// `text` with a backslash before each of `special`, and its line breaks as spaces: one field
// of an _arguments specification or of a _describe entry.
std::string field(std::string_view text, std::string_view special) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\n') {
            escaped += ' ';
            continue;
        }
        // The backslash is escaped whatever `special` holds, as it is the escape character itself:
        // with ":" as `special`, a:b becomes a\:b.
        if (c == '\\' || special.find(c) != special.npos) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// What _arguments completes an option's value with.
std::string actionOf(const OptionDeclaration& option) {
    // Declared choices win over a path kind.
    if (!option.choices.empty()) {
        std::string choices;
        for (const std::string& choice : option.choices) {
            choices += (choices.empty() ? "" : " ") + field(choice, ":() ");
        }
        return "(" + choices + ")";
    }
    if (option.path == ValuePath::directory) return "_files -/";
    if (option.path == ValuePath::file) return "_files";
    return " ";  // the value's message alone
}

// The _arguments specifications of `options`, one a line, each ending with a line
// continuation.
std::string specificationsOf(const std::vector<OptionDeclaration>& options,
                             std::string_view indent) {
    std::string specifications;
    for (const OptionDeclaration& option : options) {
        std::string explanation = "[" + field(option.description, "[]") + "]";
        if (!option.isFlag()) {
            // The message and the action follow the description, parted by colons, so a colon
            // within the shown value must be escaped. A flag has neither part.
            explanation += ":" + field(option.shownValue(), ":") + ":" + actionOf(option);
        }
        const std::string repeat = option.repeatable ? "*" : "";
        const std::string valueMark = option.isFlag() ? "" : "=";
        specifications += indent;
        if (option.shortName.empty()) {
            // An option --color shown as WHEN, with the description "Use color" and the choices
            // auto and never, gives --color=[Use color]:WHEN:(auto never) as one quoted word.
            specifications += singleQuoted(repeat + option.name + valueMark + explanation);
        } else {
            // Either name stands for the other.
            specifications +=
                singleQuoted(repeat + "(" + option.shortName + " " + option.name + ")") + "{" +
                option.shortName + "," + option.name + "}" + singleQuoted(valueMark + explanation);
        }
        specifications += " \\\n";
    }
    return specifications;
}

}  // namespace

std::string zshCompletion(const CommandLineDeclaration& declaration) {
    const std::string& program = declaration.program;
    std::string script = "#compdef " + program + "\n# zsh completion for " + program +
                         "\n# Made from the command-line declaration of " + program +
                         ", as its usage text is; not to be edited.\n\n";
    if (declaration.commands.empty()) {
        script += "_arguments \\\n" + specificationsOf(declaration.options, "  ");
        // Ends the last line's continuation.
        return script + "  && return 0\nreturn 1\n";
    }

    // `ret` starts at 1 and turns 0 once some call has added matches. With -C, _arguments changes
    // `curcontext` for the state it sets, hence the local copy.
    script +=
        "local curcontext=$curcontext state state_descr line ret=1\n"
        "typeset -A opt_args\n\n"
        "# The program's options and a command; after the command, its own options\n"
        "# (-A: the program's end at the first word that is no option).\n"
        "_arguments -C -A '-*' \\\n" +
        specificationsOf(declaration.options, "  ") +
        "  ': :->command' \\\n  '*:: :->option' && ret=0\n\n"
        "case $state in\n"
        "  (command)\n"
        "    local -a commands\n"
        "    commands=(\n";
    for (const CommandDeclaration& command : declaration.commands) {
        // _describe splits an entry at its first unescaped colon, so only the name needs its
        // colons escaped.
        script += "      " +
                  singleQuoted(field(command.name, ":") + ":" + field(command.description, "")) +
                  "\n";
    }
    // The '*::' specification cuts `words` down to the arguments from the command on, so $words[1]
    // is the command's name here.
    script +=
        "    )\n"
        "    _describe -t commands command commands && ret=0\n"
        "    ;;\n"
        "  (option)\n"
        "    curcontext=${curcontext%:*:*}:" +
        program +
        "-$words[1]:\n"
        "    case $words[1] in\n";
    for (const CommandDeclaration& command : declaration.commands) {
        // The name becomes a case pattern, so the characters in the list are escaped to match
        // literally.
        script += "      (" + field(command.name, "()|* ") + ")\n        _arguments \\\n" +
                  specificationsOf(optionsOf(declaration, command), "          ") +
                  "          && ret=0\n        ;;\n";
    }
    return script + "    esac\n    ;;\nesac\n\nreturn ret\n";
}

}  // namespace oru::platform
