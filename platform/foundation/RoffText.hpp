#pragma once

// Text as roff (man(7)) prints it as written: escapes for what the formatter would otherwise
// read as its own.

#include <string>
#include <string_view>

namespace oru::platform {

// `text` as roff text: a backslash as "\e", a hyphen-minus as "\-" (which stays the minus of an
// option and copies as one), a character beyond ASCII as its code point ("\[u00E9]", whatever
// encoding the formatter reads), a malformed UTF-8 sequence as U+FFFD; a line that begins with
// a dot or an apostrophe, which would be a request, behind "\&". Its lines stay lines, and a
// space that begins one still breaks the output line there.
std::string roffText(std::string_view text);

// `text` as one argument of a request or macro: roff text in double quotes, a double quote
// within as "\(dq", its line breaks as spaces.
std::string roffArgument(std::string_view text);

}  // namespace oru::platform
