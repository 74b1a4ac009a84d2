/*
 * Checks that isolatedText puts a value between U+2068 and U+2069 and balances the isolates inside
 * it, so that its direction controls can't reorder its neighbours. The first test compares the raw
 * characters; the second lets ICU's bidirectional algorithm lay out a line and compares what a
 * reader would see.
 */
#include "platform/foundation/IsolatedText.hpp"

#include <gtest/gtest.h>
#include <unicode/ubidi.h>
#include <unicode/unistr.h>

#include <string>

namespace oru::platform {
namespace {

// A close counts only if an isolate inside the value is still open, and what stays open is closed
// before the wrapper: two open isolates give three closes at the end. An override needs no close
// of its own, as it ends with the isolate around it.
TEST(IsolatedText, WrapsTheValueAndKeepsItsOwnIsolatesBalanced) {
    const struct {
        const char* name;
        std::string value;
        std::string expected;
    } cases[] = {
        {"a name", "Alpha", "\u2068Alpha\u2069"},
        {"nothing", "", "\u2068\u2069"},
        {"an override stays inside", "Alpha\u202E", "\u2068Alpha\u202E\u2069"},
        {"the value's own isolate stays", "(\u2068x\u2069)", "\u2068(\u2068x\u2069)\u2069"},
        {"a close with nothing to close is left out", "a\u2069b\u2069", "\u2068ab\u2069"},
        {"isolates left open are closed", "\u2066a\u2067b",
         "\u2068\u2066a\u2067b\u2069\u2069\u2069"},
        {"bytes that are not UTF-8 stay", "a\xE2\x81", "\u2068a\xE2\x81\u2069"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(isolatedText(given.value), given.expected);
    }
}

// The text as a left-to-right line shows it, left to right, controls left out.
std::string shown(const std::string& text) {
    const icu::UnicodeString logical = icu::UnicodeString::fromUTF8(text);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    // The paragraph is fixed as left-to-right and not guessed from its first letter. ICU keeps a
    // pointer to the text and doesn't copy it, so logical must live until ubidi_close.
    ubidi_setPara(bidi, logical.getBuffer(), logical.length(), UBIDI_LTR, nullptr, &status);
    UChar visual[256];
    const int32_t length =
        ubidi_writeReordered(bidi, visual, 256, UBIDI_REMOVE_BIDI_CONTROLS, &status);
    ubidi_close(bidi);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::string result;
    icu::UnicodeString(visual, length).toUTF8String(result);
    return result;
}

// What a bar shows of a name with direction controls in it, beside a figure.
TEST(IsolatedText, NoControlInAValueTurnsTheTextAroundIt) {
    const char* const names[] = {"Alpha\u202E", "Alpha\u202B", "Alpha\u2067", "Alpha\u2069\u202E",
                                 "Alpha\u200F"};
    // If the layout did not show the reversal here, the loop below would prove nothing, hence
    // ASSERT.
    ASSERT_EQ(shown(std::string("Alpha\u202E") + " 81%"), "Alpha%18 ");  // the fault itself
    for (const char* name : names) {
        SCOPED_TRACE(::testing::PrintToString(std::string(name)));
        EXPECT_EQ(shown(isolatedText(name) + " " + isolatedText("81%")), "Alpha 81%");
    }
}

}  // namespace
}  // namespace oru::platform
