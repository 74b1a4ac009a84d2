#include "platform/foundation/StringFormat.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace platform {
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
        {"%1$@ and %1$@ again", {"x"}, "x and x again"},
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
        // Other percent sequences are left alone.
        {"%d %s 5% %", {"x"}, "%d %s 5% %"},
        {"", {"x"}, ""},
    };
    for (const auto& given : cases) {
        EXPECT_EQ(formatString(given.format, Locale{"en"}, given.arguments), given.expected)
            << given.format;
    }
}

}  // namespace
}  // namespace platform
