/*
 * Checks singleQuoted() against a real shell and functionNamePart() against a table. The quoting
 * test sends each text through the shell's printf and expects the same bytes back, so it depends
 * on how the shell reads the word and not on one spelling of the quotes.
 */
#include "platform/foundation/ShellWord.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace oru::platform {
namespace {

// What the shell makes of `word` as the argument of printf: the text it stands for.
std::string printedByTheShell(const std::string& word) {
    // The word goes in without further quoting, so a badly quoted one shows: a bare `a b  c` would
    // print as `abc`. The `%s` format keeps printf from interpreting backslashes or percent signs
    // in it.
    const std::string command = "printf '%s' " + word;
    const std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
    // Matches none of the texts below, so a shell that can't be started fails the test.
    if (!pipe) return "(no shell)";
    std::string printed;
    std::array<char, 256> buffer{};
    for (std::size_t read = 0; (read = fread(buffer.data(), 1, buffer.size(), pipe.get())) > 0;) {
        // Appends by count, as fread() puts no terminator after the bytes.
        printed.append(buffer.data(), read);
    }
    return printed;
}

TEST(ShellWord, TheShellTakesASingleQuotedTextAsItIs) {
    const std::string texts[] = {
        "",
        "plain",
        "it's",
        "''",
        "a b  c",
        "$HOME ${x:-y}",
        "`id` $(id)",
        "\\ \\\\ \\'",
        "a\nb\tc",
        "*?[a]~",
        "\"double\"",
        "; | & > <",
        "caf\u00E9 \u2068x\u2069",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(printedByTheShell(singleQuoted(text)), text);
    }
}

// Different names can give the same result: `a b/c` becomes `a_b_c`, which would itself stay
// unchanged. The é is two bytes in UTF-8 and so gives two underscores.
TEST(ShellWord, AFunctionNameKeepsLettersDigitsAndUnderscores) {
    const struct {
        std::string program;
        std::string expected;
    } cases[] = {
        {"oru-quota-widget", "oru_quota_widget"},
        {"Tool_2.0", "Tool_2_0"},
        {"a b/c", "a_b_c"},
        // Each byte of a character beyond ASCII.
        {"caf\u00E9", "caf__"},
        {"", ""},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.program);
        EXPECT_EQ(functionNamePart(given.program), given.expected);
    }
}

}  // namespace
}  // namespace oru::platform
