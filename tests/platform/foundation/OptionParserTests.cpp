#include "platform/foundation/OptionParser.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace oru::platform {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

CommandLineDeclaration declaration() {
    return {
        .program = "tool",
        .description = "Does things.\n",
        .options =
            {
                {.name = "--help", .shortName = "-h", .description = "help", .everywhere = true},
                {.name = "--size",
                 .choices = {"small", "large"},
                 .description = "a size",
                 .repeatable = true},
                {.name = "--once", .description = "once"},
                {.name = "--output", .valueName = "DIR", .description = "where"},
            },
        .commands =
            {
                {.name = "draw",
                 .description = "draws",
                 .options = {{.name = "--output", .valueName = "FILE", .description = "file"}}},
                {.name = "list", .description = "lists"},
            },
        .footer = "The end.",
    };
}

TEST(OptionParser, ParsesOptionsCommandsAndWhatItDoesNotKnow) {
    const struct {
        std::vector<const char*> arguments;
        Values options;
        std::optional<std::string> command;
        Values commandOptions;
        std::vector<std::string> unknown;
    } cases[] = {
        {{}, {}, std::nullopt, {}, {}},
        // A value follows its option or an equals sign, whatever it looks like; every value
        // of a repeated option is kept, in order.
        {{"--size", "small", "--size=large", "--output", "-x", "--once"},
         {{"--size", "small"}, {"--size", "large"}, {"--output", "-x"}, {"--once", ""}},
         std::nullopt,
         {},
         {}},
        {{"--output="}, {{"--output", ""}}, std::nullopt, {}, {}},
        {{"-h"}, {{"--help", ""}}, std::nullopt, {}, {}},
        // Options before a command are the program's, after it the command's; the same name
        // means what the scope says.
        {{"--output", "a", "draw", "--output", "b.png"},
         {{"--output", "a"}},
         "draw",
         {{"--output", "b.png"}},
         {}},
        // An option of every command.
        {{"list", "--help"}, {}, "list", {{"--help", ""}}, {}},
        // Unknown in its scope, an unknown word, a second command, a lone dash, a bare "--".
        {{"draw", "--size", "small", "list"}, {}, "draw", {}, {"--size", "small", "list"}},
        {{"paint", "--colour", "-", "--"}, {}, std::nullopt, {}, {"paint", "--colour", "-", "--"}},
        {{"-hx", "---size"}, {}, std::nullopt, {}, {"-hx", "---size"}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::PrintToString(given.arguments));
        const auto parsed = parseCommandLine(declaration(), given.arguments);
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(parsed->options.values, given.options);
        EXPECT_EQ(parsed->command, given.command);
        EXPECT_EQ(parsed->commandOptions.values, given.commandOptions);
        EXPECT_EQ(parsed->unknown, given.unknown);
    }
}

TEST(OptionParser, RefusesAMissingValueAndAValueForAFlag) {
    const struct {
        std::vector<const char*> arguments;
        std::string error;
    } cases[] = {
        {{"--size"}, "--size needs a value: small|large"},
        {{"draw", "--output"}, "--output needs a value: FILE"},
        {{"--once=yes"}, "--once takes no value"},
        {{"--help="}, "--help takes no value"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.error);
        const auto parsed = parseCommandLine(declaration(), given.arguments);
        ASSERT_FALSE(parsed.has_value());
        EXPECT_EQ(parsed.error(), given.error);
    }
}

TEST(OptionParser, GivenOptionsAnswerByName) {
    const GivenOptions given{{{"--size", "small"}, {"--once", ""}, {"--size", "large"}}};
    EXPECT_EQ(given.count("--size"), 2U);
    EXPECT_EQ(given.count("--output"), 0U);
    EXPECT_EQ(given.last("--size"), "large");
    EXPECT_EQ(given.last("--once"), "");
    EXPECT_EQ(given.last("--output"), std::nullopt);
    EXPECT_EQ(given.all("--size"), (std::vector<std::string>{"small", "large"}));
}

// The usage line first, with what follows the options; a description without a line break
// still ends its line.
TEST(OptionParser, UsageLineNamesTheOperands) {
    const CommandLineDeclaration declaration{
        .program = "reader",
        .operands = "< FILE",
        .description = "Reads.",
        .options = {{.name = "--help", .description = "help"}},
    };
    EXPECT_EQ(usageText(declaration),
              "usage: reader [OPTIONS] < FILE\n"
              "\n"
              "Reads.\n"
              "\n"
              "Options:\n"
              "  --help                      help\n");
}

// The options a command takes: its own, then those of the program that every command takes.
TEST(OptionParser, CommandTakesItsOptionsAndThoseOfEveryCommand) {
    const CommandLineDeclaration tool = declaration();
    std::vector<std::string> names;
    for (const OptionDeclaration& option : optionsOf(tool, tool.commands.front())) {
        names.push_back(option.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"--output", "--help"}));
}

// Names and values in a column of their own; a name too long for it, or a description of more
// than one line, continues at the descriptions' column; a command's options are indented
// under it.
TEST(OptionParser, UsageLaysOutEveryOptionAndCommand) {
    CommandLineDeclaration wide = declaration();
    wide.options.push_back({.name = "--anchor",
                            .valueName = "top-left|top-right|bottom-left",
                            .description = "the corner\n(default top-right)"});
    EXPECT_EQ(usageText(wide),
              "usage: tool [OPTIONS] [COMMAND]\n"
              "\n"
              "Does things.\n"
              "\n"
              "Options:\n"
              "  -h,--help                   help\n"
              "  --size small|large ...      a size\n"
              "  --once                      once\n"
              "  --output DIR                where\n"
              "  --anchor top-left|top-right|bottom-left\n"
              "                              the corner\n"
              "                              (default top-right)\n"
              "\n"
              "Commands:\n"
              "draw\n"
              "  draws\n"
              "  Options:\n"
              "    --output FILE               file\n"
              "\n"
              "list\n"
              "  lists\n"
              "\n"
              "\n"
              "The end.\n");
}

}  // namespace
}  // namespace oru::platform
