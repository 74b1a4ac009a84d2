/*
 * Checks that parseStringsTable() reads `"key" = "value";` entries from UTF-8 or UTF-16 bytes into
 * a table with UTF-8 text. Well-formed input gives a table, which may be empty, and malformed
 * input gives no table at all. The utf16() helper builds the same text in both byte orders for one
 * of the tests.
 */
#include "platform/foundation/StringsTable.hpp"

#include <gtest/gtest.h>

namespace oru::platform {
namespace {

// The text as UTF-16 with a byte-order mark, in either byte order.
std::string utf16(std::u16string_view text, bool littleEndian) {
    std::string bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    // Each unit is split by itself, so U+00FC becomes FC 00 in little-endian order and 00 FC in
    // big-endian. A character beyond U+FFFF is two units, which keep their order either way.
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}

// Of two entries with the same key the later wins. Escapes for a surrogate pair join into one
// character: D83D and DE00 give U+1F600, four bytes in UTF-8. Octal 101 is 65, the letter A.
TEST(StringsTable, ReadsEntriesCommentsAndEscapes) {
    const auto table = parseStringsTable(
        "\xEF\xBB\xBF/* A comment\n over lines. */\n"
        "\"title\" = \"Quota\";  // trailing comment\n"
        "\"resetsAt\"=\"Resets %@\";\n"
        "bare_word.key = \"Bare\";\n"
        "\"escapes\" = \"line\\nbreak \\\"quoted\\\" back\\\\slash tab\\t apostrophe\\'\";\n"
        "\"unicode\" = \"caf\\U00e9 \\UD83D\\UDE00 \\u2014\";\n"
        "\"octal\" = \"\\101\\102\";\n"
        "\"text\" = \"first\";\n"
        "\"text\" = \"second\";\n"
        "\"\" = \"empty key\";\n"
        "\"caf\xC3\xA9\" = \"\xE2\x82\xAC\";\n");
    ASSERT_TRUE(table.has_value());
    const StringsTable expected{
        {"title", "Quota"},
        {"resetsAt", "Resets %@"},
        {"bare_word.key", "Bare"},
        {"escapes", "line\nbreak \"quoted\" back\\slash tab\t apostrophe'"},
        {"unicode", "caf\xC3\xA9 \xF0\x9F\x98\x80 \xE2\x80\x94"},
        {"octal", "AB"},
        {"text", "second"},
        {"", "empty key"},
        {"caf\xC3\xA9", "\xE2\x82\xAC"},
    };
    EXPECT_EQ(*table, expected);
}

TEST(StringsTable, ReadsUtf16InBothByteOrders) {
    const std::u16string text = u"/* \u00fc */ \"key\" = \"Gr\u00fc\u00dfe \U0001F600\";";
    for (bool littleEndian : {true, false}) {
        SCOPED_TRACE(littleEndian ? "little-endian" : "big-endian");
        const auto table = parseStringsTable(utf16(text, littleEndian));
        EXPECT_TRUE(table.has_value());
        // Goes on to the other byte order, where an ASSERT would end the test.
        if (!table) continue;
        // Split after `\x9F`, since the `e` would otherwise be read as another hex digit.
        EXPECT_EQ(table->at("key"),
                  "Gr\xC3\xBC\xC3\x9F"
                  "e \xF0\x9F\x98\x80");
    }
}

// An empty table is a successful result, distinct from the std::nullopt of a malformed one.
TEST(StringsTable, EmptyTablesHaveNoEntries) {
    for (const char* bytes : {"", "  \n", "/* only a comment */", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(::testing::Message() << '"' << bytes << '"');
        const auto table = parseStringsTable(bytes);
        EXPECT_TRUE(table.has_value());
        if (!table) continue;
        EXPECT_TRUE(table->empty());
    }
}

// Good entries before the fault are not returned either: in the first text `a` is complete, but
// the missing semicolon after `b` loses both.
TEST(StringsTable, AMalformedTableIsRefusedWhole) {
    // The UTF-16 texts give their length because they contain zero bytes, at which a C string
    // would end.
    const std::string malformed[] = {
        "\"a\" = \"A\";\n\"b\" = \"B\"",  // no semicolon at the end
        "\"a\" = \"A\";\n\"b\" \"B\";",   // no equals sign
        "\"a\" = \"A;",                   // unterminated string
        "\"a\" = \"A\"; /* unterminated comment",
        "\"a\" = ;",
        "= \"A\";",
        "\"a\" = \"\\U12\";",                    // short unicode escape
        "\"a\" = \"\\UD83D\";",                  // lone high surrogate
        "\"a\" = \"\\UDE00\";",                  // lone low surrogate
        "\"a\" = \"\xC3\x28\";",                 // invalid UTF-8
        std::string("\xFF\xFE\x22\x00\x61", 5),  // UTF-16 with an odd number of bytes
        std::string("\xFF\xFE\x00\xD8", 4),      // UTF-16 lone surrogate
        "\"a\" = \"A\"; }",
    };
    for (const auto& bytes : malformed) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(parseStringsTable(bytes), std::nullopt);
    }
}

}  // namespace
}  // namespace oru::platform
