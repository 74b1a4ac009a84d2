/*
 * Turns UTF-8 text into roff source that prints as written. Code points are decoded one at a time
 * and written as themselves, as a short escape or by number, while a flag tracks whether the next
 * one begins a line. The argument form makes a second pass over that result to deal with double
 * quotes and line breaks.
 */
#include "platform/foundation/RoffText.hpp"

#include <cstdint>
#include <utility>

namespace oru::platform {
namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// The code point that begins `text` and how many bytes it takes; U+FFFD and one byte for a
// sequence that is not UTF-8 (cut short, overlong, a surrogate or beyond U+10FFFF).
std::pair<char32_t, std::size_t> decode(std::string_view text) {
    // The text must not be empty, as its first byte is read unchecked; the caller's loop sees to
    // that.
    const auto lead = static_cast<std::uint8_t>(text[0]);
    std::size_t length = 0;
    char32_t codePoint = 0;
    char32_t smallest = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1FU, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0FU, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07U, smallest = 0x10000;
    } else {
        return {replacementCharacter, 1};
    }
    // A bad sequence costs one byte only, so what follows is still read: C3 41 gives U+FFFD and
    // then "A".
    if (text.size() < length) return {replacementCharacter, 1};
    for (std::size_t index = 1; index < length; ++index) {
        const auto next = static_cast<std::uint8_t>(text[index]);
        if ((next & 0xC0) != 0x80) return {replacementCharacter, 1};
        // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        codePoint = (codePoint << 6) | (next & 0x3FU);
    }
    // An overlong form shows as a value below the smallest its length is meant for: C0 80 decodes
    // to 0, under 0x80.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return {replacementCharacter, 1};
    }
    return {codePoint, length};
}

// At least four upper-case hexadecimal digits, as groff names a character by its code point.
std::string hexadecimal(char32_t codePoint) {
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string text;
    // Digits come out lowest first and go in at the front; the size test supplies leading zeros,
    // so 0xE9 becomes "00E9" while 0x1F600 keeps its five digits.
    for (auto value = static_cast<std::uint32_t>(codePoint); value != 0 || text.size() < 4;
         value >>= 4) {
        text.insert(text.begin(), digits[value & 0xFU]);
    }
    return text;
}

}  // namespace

std::string roffText(std::string_view text) {
    std::string roff;
    roff.reserve(text.size());
    bool lineStart = true;
    while (!text.empty()) {
        const auto [codePoint, length] = decode(text);
        text.remove_prefix(length);
        // Tested before the flag is updated, since it must still speak of the previous character.
        if (lineStart && (codePoint == '.' || codePoint == '\'')) roff += "\\&";
        lineStart = codePoint == '\n';
        if (codePoint == '\\') {
            roff += "\\e";
        } else if (codePoint == '-') {
            roff += "\\-";
        } else if (codePoint < 0x80) {
            roff += static_cast<char>(codePoint);
        } else {
            roff += "\\[u" + hexadecimal(codePoint) + "]";
        }
    }
    return roff;
}

std::string roffArgument(std::string_view text) {
    std::string argument = "\"";
    // The escapes added by the first pass contain no double quote, so any found here comes from
    // the text itself. A line break left in would end the request's line.
    for (const char c : roffText(text)) {
        if (c == '"') {
            argument += "\\(dq";
        } else if (c == '\n') {
            argument += ' ';
        } else {
            argument += c;
        }
    }
    return argument + "\"";
}

}  // namespace oru::platform
