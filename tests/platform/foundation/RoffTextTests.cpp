#include "platform/foundation/RoffText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace oru::platform {
namespace {

// What roff would take for its own is escaped; the rest prints as written.
TEST(RoffText, EscapesWhatRoffWouldReadAsItsOwn) {
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {"plain words, (parentheses) and $HOME", "plain words, (parentheses) and $HOME"},
        // A hyphen-minus stays a minus, as an option is typed.
        {"--family top-left", "\\-\\-family top\\-left"},
        {"C:\\temp\\n", "C:\\etemp\\en"},
        // A line that begins with a dot or an apostrophe would be a request.
        {".lock", "\\&.lock"},
        {"'quoted'", "\\&'quoted'"},
        {"first\n.second\n'third\nfourth.", "first\n\\&.second\n\\&'third\nfourth."},
        {"a . and a ' within", "a . and a ' within"},
        // Beyond ASCII: the code point, in four hexadecimal digits at least.
        {"caf\xC3\xA9 \xE2\x80\xA6", "caf\\[u00E9] \\[u2026]"},
        {"\xF0\x9F\x98\x80", "\\[u1F600]"},
        // Not UTF-8: cut short, a lone continuation byte, overlong, a surrogate.
        {"\xE2\x82", "\\[uFFFD]\\[uFFFD]"},
        {"\x80x", "\\[uFFFD]x"},
        {"\xC0\xAF", "\\[uFFFD]\\[uFFFD]"},
        {"\xED\xA0\x80", "\\[uFFFD]\\[uFFFD]\\[uFFFD]"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.text);
        EXPECT_EQ(roffText(given.text), given.roff);
    }
}

TEST(RoffText, ArgumentIsOneQuotedWord) {
    const struct {
        const char* text;
        const char* roff;
    } cases[] = {
        {"EXIT STATUS", "\"EXIT STATUS\""},
        {"say \"hi\"", "\"say \\(dqhi\\(dq\""},
        {"two\nlines", "\"two lines\""},
        {"oru-quota-widget 0.1.0", "\"oru\\-quota\\-widget 0.1.0\""},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.text);
        EXPECT_EQ(roffArgument(given.text), given.roff);
    }
}

}  // namespace
}  // namespace oru::platform
