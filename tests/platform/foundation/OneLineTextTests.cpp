/*
 * Checks that oneLineText() gives text that fits on one line by putting spaces in place of control
 * characters and line breaks. The first test covers which characters are replaced and which
 * neighbours stay, the second how many spaces a run of breaks becomes.
 */
#include "platform/foundation/OneLineText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace oru::platform {
namespace {

TEST(OneLineText, ReplacesOnlyControlCharacters) {
    // A character is replaced whole, not byte by byte: U+0080, U+0085 and U+009F take two bytes
    // each in UTF-8, yet give three spaces. The first literal is split after `\x7F` because a hex
    // escape would swallow the `e` that follows.
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"a\nb\rc\td\x7F"
         "e",
         "a b c d e"},
        {"\x01\x1F", "  "},
        {"\u0080\u0085\u009F", "   "},
        {"\u2028\u2029", "  "},
        // The characters next to the control ones in their encodings stay.
        {"\u00A0\u0100\u2027\u202A", "\u00A0\u0100\u2027\u202A"},
        {"Caf\u00E9 \u03B1\u4E2D\U0001F600", "Caf\u00E9 \u03B1\u4E2D\U0001F600"},
        {"", ""},
        // A sequence cut short at the end stays as it is.
        {"a\xC2", "a\xC2"},
        {"a\xE2\x80", "a\xE2\x80"},
    };
    for (const auto& given : cases) {
        // Printed in escaped form, so that control characters can be read in a failure message.
        SCOPED_TRACE(::testing::PrintToString(given.text));
        EXPECT_EQ(oneLineText(given.text), given.expected);
    }
}

// Pairs are matched from left to right: in `\r\r\n` the first return stands alone and the next
// joins the line feed, which makes two spaces, not three.
TEST(OneLineText, EachLineBreakIsOneSpaceACarriageReturnLineFeedIncluded) {
    const struct {
        const char* name;
        std::string text;
        std::string expected;
    } cases[] = {
        {"every kind of break", "aa\nb\r\nc\u2028d\u2029e\rf", "aa b c d e f"},
        {"vertical tab, form feed, next line", "a\vb\fc\u0085d", "a b c d"},
        {"a CR LF at the end", "a\r\n", "a "},
        {"two CR LF", "a\r\n\r\nb", "a  b"},
        {"a carriage return before a CR LF", "\r\r\n", "  "},
        {"a line feed before a carriage return: two breaks", "a\n\rb", "a  b"},
        {"a carriage return at the end", "a\r", "a "},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(oneLineText(given.text), given.expected);
    }
}

}  // namespace
}  // namespace oru::platform
