/*
 * Matches a command line against its declaration and writes the usage text from the same data.
 * Parsing is one pass with a current scope, which starts as the program's options and moves to a
 * command's once one is named. What is given is recorded for that scope under the option's long
 * name, and the lookups go by that name. A misused value ends the parse with an error, while
 * unknown arguments are gathered and the pass goes on.
 */
#include "platform/foundation/OptionParser.hpp"

#include <algorithm>
#include <iterator>

namespace oru::platform {
namespace {

// Where the options' descriptions start in the usage, and how far a command's options are
// indented past the program's.
constexpr std::size_t descriptionColumn = 30;
constexpr std::string_view commandIndent = "  ";

// The check for an empty short name keeps an empty `name` from matching an option that has none.
// The pointer leads into `options` and is valid only while that vector is unchanged.
const OptionDeclaration* find(const std::vector<OptionDeclaration>& options,
                              std::string_view name) {
    const auto found = std::ranges::find_if(options, [&](const OptionDeclaration& option) {
        return option.name == name || (!option.shortName.empty() && option.shortName == name);
    });
    return found == options.end() ? nullptr : &*found;
}

// The usage's lines for `options`, each indented by two spaces and then by `indent`.
void appendOptions(std::string& text, const std::vector<OptionDeclaration>& options,
                   std::string_view indent) {
    for (const OptionDeclaration& option : options) {
        std::string names = "  ";
        if (!option.shortName.empty()) names += option.shortName + ",";
        names += option.name;
        if (!option.isFlag()) names += " " + option.shownValue();
        if (option.repeatable) names += " ...";
        text += indent;
        text += names;
        // A name too long for its column puts its description on the next line.
        if (names.size() >= descriptionColumn) {
            text += "\n";
            text += indent;
            text += std::string(descriptionColumn, ' ');
        } else {
            // The width leaves out `indent`, so a command's column shifts with it. "  --family
            // small|medium ..." is 27 characters long and gets 3 spaces.
            text += std::string(descriptionColumn - names.size(), ' ');
        }
        for (const char c : option.description) {
            text += c;
            if (c == '\n') {
                text += indent;
                text += std::string(descriptionColumn, ' ');
            }
        }
        text += "\n";
    }
}

}  // namespace

std::string OptionDeclaration::shownValue() const {
    if (!valueName.empty()) return valueName;
    std::string shown;
    for (const std::string& choice : choices) {
        if (!shown.empty()) shown += "|";
        shown += choice;
    }
    return shown;
}

std::vector<OptionDeclaration> optionsOf(const CommandLineDeclaration& declaration,
                                         const CommandDeclaration& command) {
    std::vector<OptionDeclaration> options = command.options;
    std::ranges::copy_if(declaration.options, std::back_inserter(options),
                         &OptionDeclaration::everywhere);
    return options;
}

std::size_t GivenOptions::count(std::string_view name) const {
    return static_cast<std::size_t>(
        std::ranges::count(values, name, &std::pair<std::string, std::string>::first));
}

std::optional<std::string> GivenOptions::last(std::string_view name) const {
    // Searching from the back finds the latest value first. A flag that was given yields an empty
    // string, one that was not yields nullopt.
    for (auto given = values.rbegin(); given != values.rend(); ++given) {
        if (given->first == name) return given->second;
    }
    return std::nullopt;
}

std::vector<std::string> GivenOptions::all(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& [option, value] : values) {
        if (option == name) found.push_back(value);
    }
    return found;
}

std::expected<ParsedCommandLine, std::string> parseCommandLine(
    const CommandLineDeclaration& declaration, std::span<const char* const> arguments) {
    ParsedCommandLine parsed;
    const std::vector<OptionDeclaration>* scope = &declaration.options;
    GivenOptions* given = &parsed.options;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (!argument.starts_with("-") || argument == "-") {
            const auto command =
                std::ranges::find(declaration.commands, argument, &CommandDeclaration::name);
            // Only the first command counts; a later word is unknown even if it names one. An
            // unknown word before it does not end the search: in "foo run", a declared "run" is
            // still the command.
            if (parsed.command || command == declaration.commands.end()) {
                parsed.unknown.emplace_back(argument);
                continue;
            }
            parsed.command = command->name;
            scope = &command->options;
            given = &parsed.commandOptions;
            continue;
        }
        // Only long options are split, at the first "=": "--name=a=b" has the value "a=b", while
        // "-n=a" is looked up whole.
        const std::size_t equals = argument.starts_with("--") ? argument.find('=') : argument.npos;
        const std::string_view name = argument.substr(0, equals);
        const OptionDeclaration* option = find(*scope, name);
        if (!option && parsed.command) {
            // The command's own option comes first when both scopes have the name. One found here
            // is still recorded with the command's, so --help after a command is in
            // `commandOptions`, before it in `options`.
            option = find(declaration.options, name);
            if (option && !option->everywhere) option = nullptr;
        }
        if (!option) {
            // Whether an unknown option takes a value cannot be told, so the argument after it is
            // read on its own and may become the command.
            parsed.unknown.emplace_back(argument);
            continue;
        }
        if (option->isFlag()) {
            // Even "--help=" fails, as the "=" alone counts; for an option with a value, "--name="
            // gives an empty one.
            if (equals != argument.npos) return std::unexpected(option->name + " takes no value");
            given->values.emplace_back(option->name, std::string());
        } else if (equals != argument.npos) {
            given->values.emplace_back(option->name, std::string(argument.substr(equals + 1)));
        } else if (index + 1 < arguments.size()) {
            // The increment consumes the value, so that the loop does not read it again as an
            // option or a command.
            given->values.emplace_back(option->name, std::string(arguments[++index]));
        } else {
            return std::unexpected(option->name + " needs a value: " + option->shownValue());
        }
    }
    return parsed;
}

std::string usageText(const CommandLineDeclaration& declaration) {
    std::string text = "usage: " + declaration.program + " [OPTIONS]";
    if (!declaration.commands.empty()) text += " [COMMAND]";
    if (!declaration.operands.empty()) text += " " + declaration.operands;
    text += "\n";
    if (!declaration.description.empty()) text += "\n" + declaration.description;
    // The description may or may not end in a line break; either way one blank line comes before
    // "Options:".
    if (!text.ends_with("\n")) text += "\n";
    text += "\nOptions:\n";
    appendOptions(text, declaration.options, "");
    if (!declaration.commands.empty()) text += "\nCommands:\n";
    for (const CommandDeclaration& command : declaration.commands) {
        text += command.name + "\n";
        text += std::string(commandIndent) + command.description + "\n";
        if (!command.options.empty()) {
            text += std::string(commandIndent) + "Options:\n";
            appendOptions(text, command.options, commandIndent);
        }
        text += "\n";
    }
    if (!declaration.footer.empty()) text += "\n" + declaration.footer + "\n";
    return text;
}

}  // namespace oru::platform
