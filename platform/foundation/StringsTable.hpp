#pragma once

// The widget's localized texts, read from its ".strings" table files:
//
//     /* A comment. */
//     "key" = "value";   // another comment
//
// Keys and values are quoted strings (or bare words of letters, digits and "_.-:/$"), with the
// escapes \" \\ \' \n \t \r \0, \a \b \f \v, octal \ooo and \Uxxxx (four hex digits; a
// surrogate pair of two such escapes makes one character). A file is UTF-8, or UTF-16 when it
// begins with a byte-order mark.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace oru::platform {

using StringsTable = std::map<std::string, std::string, std::less<>>;

// The entries of a table file's bytes, or none when the file is not a well-formed table: a
// table is used whole or not at all, so the widget never shows texts from a table read in part.
std::optional<StringsTable> parseStringsTable(std::string_view bytes);

}  // namespace oru::platform
