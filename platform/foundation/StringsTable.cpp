/*
 * Parses a strings table, entries of the form key = value; with comments between them, from raw
 * bytes. The bytes are first brought to validated UTF-8, then a recursive-descent reader consumes
 * that text from the front through a shrinking view. Its steps report failure by returning false,
 * which passes straight up and discards the whole table, so a caller gets a complete table or
 * none.
 */
#include "platform/foundation/StringsTable.hpp"

#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

namespace oru::platform {
namespace {

// The table's text as UTF-8: as it is after an optional byte-order mark, or converted from
// UTF-16 when a UTF-16 byte-order mark opens it. None for malformed encodings.
std::optional<std::string> decodedText(std::string_view bytes) {
    // Read as unsigned, because a plain char may be signed and would then not compare equal to
    // values such as 0xFF.
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const bool littleEndian = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool bigEndian = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    UErrorCode status = U_ZERO_ERROR;
    if (!littleEndian && !bigEndian) {
        if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
            bytes.remove_prefix(3);
        }
        // Measuring the UTF-16 length validates the UTF-8.
        int32_t length = 0;
        u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()),
                      &status);
        // With no destination, ICU reports an overflow along with the length it needs. That is the
        // expected outcome of measuring, so it is cleared before real errors are looked for.
        if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
        if (U_FAILURE(status)) return std::nullopt;
        return std::string(bytes);
    }
    // An odd count would leave half a UTF-16 unit at the end, and the loop below reads bytes in
    // pairs.
    if (bytes.size() % 2 != 0) return std::nullopt;
    std::vector<UChar> units;
    units.reserve(bytes.size() / 2 - 1);
    for (std::size_t at = 2; at < bytes.size(); at += 2) {
        const unsigned first = byte(at);
        const unsigned second = byte(at + 1);
        // "A" is 41 00 in little-endian order and 00 41 in big-endian; both give 0x0041.
        units.push_back(
            static_cast<UChar>(littleEndian ? first | second << 8 : first << 8 | second));
    }
    int32_t length = 0;
    const auto count = static_cast<int32_t>(units.size());
    // The first call measures and the second fills. An unpaired surrogate makes the conversion
    // fail.
    u_strToUTF8(nullptr, 0, &length, units.data(), count, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
    if (U_FAILURE(status)) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    // The string has exactly the measured length, with no room for ICU's terminator. ICU reports
    // that as a warning, which U_FAILURE does not count.
    u_strToUTF8(text.data(), length, nullptr, units.data(), count, &status);
    if (U_FAILURE(status)) return std::nullopt;
    return text;
}

// Does not check the character. Its callers pass octal values up to 511, or code points whose
// surrogates are already paired. U+00E9, for one, becomes C3 A9.
void appendUtf8(std::string& out, char32_t character) {
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xC0 | (character >> 6));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xE0 | (character >> 12));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (character >> 18));
        out += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// Reads the table's grammar over UTF-8 text. Each step returns false on malformed input.
class Reader {
public:
    explicit Reader(std::string_view text) : rest_(text) {}

    // Succeeds only when the text runs out between entries, so an empty table is valid. Leaving
    // the loop means that a comment never ended.
    bool entries(StringsTable& table) {
        while (skipSpaceAndComments()) {
            if (rest_.empty()) return true;
            std::string key;
            std::string value;
            // The order of the tests is the grammar itself, and the first to fail stops the rest.
            // The semicolon is required after the last entry too.
            if (!string(key) || !skipSpaceAndComments() || !take('=') || !skipSpaceAndComments() ||
                !string(value) || !skipSpaceAndComments() || !take(';')) {
                return false;
            }
            // A key given twice keeps its later value.
            table.insert_or_assign(std::move(key), std::move(value));
        }
        return false;
    }

private:
    // Consumes the character only on a match, so a caller can test for one thing and go on to try
    // another.
    bool take(char expected) {
        if (rest_.empty() || rest_.front() != expected) return false;
        rest_.remove_prefix(1);
        return true;
    }

    // False only for a comment that never ends.
    bool skipSpaceAndComments() {
        while (!rest_.empty()) {
            const char c = rest_.front();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                rest_.remove_prefix(1);
            } else if (rest_.starts_with("//")) {
                const std::size_t end = rest_.find('\n');
                // The line break stays for the white-space branch to take; a comment on the last
                // line may end without one.
                rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end);
            } else if (rest_.starts_with("/*")) {
                const std::size_t end = rest_.find("*/", 2);
                if (end == std::string_view::npos) return false;
                rest_.remove_prefix(end + 2);
            } else {
                break;
            }
        }
        return true;
    }

    // A slash belongs to a bare word, so a comment mark is recognised only between words: "a//b"
    // is one word.
    static bool isBareWordCharacter(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
    }

    // An unquoted word needs at least one character, so an empty key or value has to be written as
    // a pair of quotes.
    bool string(std::string& out) {
        if (take('"')) return quoted(out);
        std::size_t length = 0;
        while (length < rest_.size() && isBareWordCharacter(rest_[length])) ++length;
        if (length == 0) return false;
        out.assign(rest_.substr(0, length));
        rest_.remove_prefix(length);
        return true;
    }

    // The opening quote is already consumed. Characters are appended, so the string must come in
    // empty, and a raw line break inside the quotes is kept.
    bool quoted(std::string& out) {
        while (!rest_.empty()) {
            const char c = rest_.front();
            rest_.remove_prefix(1);
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
            } else if (!escape(out)) {
                return false;
            }
        }
        return false;  // the closing quote is missing
    }

    // The backslash is already consumed; one that ends the text has nothing to escape and fails.
    bool escape(std::string& out) {
        if (rest_.empty()) return false;
        const char c = rest_.front();
        rest_.remove_prefix(1);
        switch (c) {
            case 'n': out += '\n'; return true;
            case 't': out += '\t'; return true;
            case 'r': out += '\r'; return true;
            case 'a': out += '\a'; return true;
            case 'b': out += '\b'; return true;
            case 'f': out += '\f'; return true;
            case 'v': out += '\v'; return true;
            case 'U':
            case 'u': return unicodeEscape(out);
            default: break;
        }
        if (c >= '0' && c <= '7') {
            // Takes up to three octal digits: "\101" goes 1, 8, 65 and gives "A". A digit outside
            // the range ends the number, so "\18" is U+0001 followed by "8". The value is a code
            // point, not a byte, so those from 128 on take two bytes.
            unsigned value = static_cast<unsigned>(c - '0');
            for (int digit = 0;
                 digit < 2 && !rest_.empty() && rest_.front() >= '0' && rest_.front() <= '7';
                 ++digit) {
                value = value * 8 + static_cast<unsigned>(rest_.front() - '0');
                rest_.remove_prefix(1);
            }
            appendUtf8(out, static_cast<char32_t>(value));
            return true;
        }
        out += c;  // \" \' \\ and any other character stand for themselves
        return true;
    }

    bool hexUnit(char32_t& unit) {
        if (rest_.size() < 4) return false;
        unit = 0;
        for (char c : rest_.substr(0, 4)) {
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            // For "00E9" the value runs 0, 0, 14, 14 * 16 + 9 = 233.
            unit = unit * 16 + digit;
        }
        rest_.remove_prefix(4);
        return true;
    }

    // Four hex digits; a high surrogate must be followed by an escaped low one.
    bool unicodeEscape(std::string& out) {
        char32_t unit = 0;
        // A low surrogate cannot come first, as it has no meaning without the high one before it.
        if (!hexUnit(unit) || U16_IS_TRAIL(unit)) return false;
        if (U16_IS_LEAD(unit)) {
            char32_t trail = 0;
            if (!(rest_.starts_with("\\U") || rest_.starts_with("\\u"))) return false;
            rest_.remove_prefix(2);
            if (!hexUnit(trail) || !U16_IS_TRAIL(trail)) return false;
            // D83D followed by DE00 becomes U+1F600. Written one by one, the halves would make
            // invalid UTF-8.
            unit = static_cast<char32_t>(U16_GET_SUPPLEMENTARY(unit, trail));
        }
        appendUtf8(out, unit);
        return true;
    }

    // What is still to be read. It only shrinks from the front, and it does not own the text,
    // which must outlive the reader.
    std::string_view rest_;
};

}  // namespace

std::optional<StringsTable> parseStringsTable(std::string_view bytes) {
    // Held in a local for the whole parse because the reader only views it; keys and values are
    // copied out into the table.
    const auto text = decodedText(bytes);
    if (!text) return std::nullopt;
    StringsTable table;
    if (!Reader(*text).entries(table)) return std::nullopt;
    return table;
}

}  // namespace oru::platform
