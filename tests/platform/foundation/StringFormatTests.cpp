#include "platform/foundation/StringFormat.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru::platform {
namespace {

TEST(StringFormat, PutsArgumentsInAtObjectPlaceholders) {
    const struct {
        const char* format;
        std::vector<std::string_view> arguments;
        const char* expected;
    } cases[] = {
        {"Resets %@", {"Jan 1, 3:00 AM"}, "Resets Jan 1, 3:00 AM"},
        {"%@: %@ left", {"Week", "38%"}, "Week: 38% left"},
        {"%2$@ – %1$@", {"Week", "38%"}, "38% – Week"},
        {"%1$@ and %1$@ again", {"x", "y"}, "x and x again"},
        {"100%% of %@", {"Week"}, "100% of Week"},
        // Arguments are never formats.
        {"%@", {"%@ %1$@ %%"}, "%@ %1$@ %%"},
        // Arguments beyond the placeholders are ignored.
        {"no placeholder", {"extra"}, "no placeholder"},
        {"%@ only", {"one", "two"}, "one only"},
        // Placeholders without an argument stay as written.
        {"%@ and %@", {"one"}, "one and %@"},
        {"%3$@ or %0$@", {"one"}, "%3$@ or %0$@"},
        {"%99999999999999999999$@", {"one"}, "%99999999999999999999$@"},
        // No more placeholders are filled than there are arguments.
        {"%1$@ and %1$@ again", {"x"}, "x and %1$@ again"},
        {"%@ %1$@ %@", {"x", "y"}, "x x %@"},
        {"%2$@%2$@%2$@", {"x", "y"}, "yy%2$@"},
        // Other percent sequences are left alone.
        {"%d %s 5% %", {"x"}, "%d %s 5% %"},
        {"", {"x"}, ""},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.format);
        EXPECT_EQ(formatString(given.format, Locale{"en"}, given.arguments), given.expected);
    }
}

// A table text that repeats a placeholder thousands of times cannot multiply a long argument:
// the result grows with the format's length and the arguments', not with their product.
TEST(StringFormat, RepeatedPlaceholdersDoNotMultiplyTheArguments) {
    std::string format;
    for (int i = 0; i < 100'000; ++i) format += "%1$@";
    const std::string label(1'000, 'x');
    const std::string_view arguments[] = {label};
    const std::string text = formatString(format, Locale{"en"}, arguments);
    EXPECT_EQ(text, label + format.substr(4));
}

}  // namespace
}  // namespace oru::platform
