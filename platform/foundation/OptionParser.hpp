#pragma once

// A program's command line as data: its options, and its commands with options of their own.
// One declaration is both what the arguments are parsed against and what the usage text is
// made from, so the two cannot disagree.
//
// Parsing follows getopt_long(3) for long options: "--name VALUE" or "--name=VALUE", the
// value being the next argument whatever it looks like; a flag takes no value. A command is
// the first argument that is not an option; the options before it are the program's, those
// after it the command's. What the declaration does not know is handed back, not refused, so
// that the program says in its own words what is wrong.
//
// The same declaration makes the program's manual page (ManualPage.hpp) and its shell
// completions (BashCompletion.hpp, ZshCompletion.hpp, FishCompletion.hpp).

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oru::platform {

// What a value names on the file system, for a shell to offer.
enum class ValuePath { none, file, directory };

struct OptionDeclaration {
    std::string name;       // "--family"
    std::string shortName;  // "-h", or empty
    // What the value is, as the usage shows it ("FILE", "N"); empty for a flag, and for an
    // option whose value is one of `choices`.
    std::string valueName;
    // The values an option takes when they are a fixed few ("small", "medium"), which the
    // usage shows as "small|medium" and a shell offers. The program still checks the value
    // given, in its own words.
    std::vector<std::string> choices;
    ValuePath path = ValuePath::none;
    std::string description;  // one line or more
    // Shown with "..." in the usage. Every value given is kept either way.
    bool repeatable = false;
    // A program's option that every command takes too (--help, --version); the usage shows it
    // once, among the program's.
    bool everywhere = false;

    [[nodiscard]] bool isFlag() const { return valueName.empty() && choices.empty(); }
    // The value as the usage shows it: its name, or its choices ("small|medium"); empty for a
    // flag.
    [[nodiscard]] std::string shownValue() const;
};

struct CommandDeclaration {
    std::string name;
    std::string description;
    std::vector<OptionDeclaration> options;
};

struct CommandLineDeclaration {
    std::string program;
    // What the program is, in a line without a full stop ("check a snapshot and publish it"): a
    // manual page's NAME.
    std::string summary;
    // What follows the options and the command on the usage line, such as "< SNAPSHOT.json";
    // may be empty.
    std::string operands;
    std::string description;                 // below the usage line
    std::vector<OptionDeclaration> options;  // without a command, or before it
    std::vector<CommandDeclaration> commands;
    std::string footer;  // below everything
};

// The options given to one scope (the program or its command), by their long names, in the
// order given; a flag's value is empty.
struct GivenOptions {
    std::vector<std::pair<std::string, std::string>> values;

    [[nodiscard]] std::size_t count(std::string_view name) const;
    // The last value given, which is the one that counts for an option given once.
    [[nodiscard]] std::optional<std::string> last(std::string_view name) const;
    [[nodiscard]] std::vector<std::string> all(std::string_view name) const;
};

struct ParsedCommandLine {
    GivenOptions options;                // the program's
    std::optional<std::string> command;  // a declared command's name
    GivenOptions commandOptions;
    // The arguments that are neither a declared option nor a command, nor an option's value,
    // in order: options unknown in their scope, and words that name no command.
    std::vector<std::string> unknown;
};

// The options a command takes: its own, then those of the program that every command takes.
std::vector<OptionDeclaration> optionsOf(const CommandLineDeclaration& declaration,
                                         const CommandDeclaration& command);

// Parses `arguments` (without the program's name). Fails only when an option that takes a
// value has none, or a flag is given one, saying so in a sentence.
std::expected<ParsedCommandLine, std::string> parseCommandLine(
    const CommandLineDeclaration& declaration, std::span<const char* const> arguments);

// The usage text: the usage line, the description, the program's options, each command with
// its own, and the footer.
std::string usageText(const CommandLineDeclaration& declaration);

}  // namespace oru::platform
