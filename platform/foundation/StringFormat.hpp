#pragma once

// Putting arguments into a localized text: how the widget fills in the placeholders of the
// texts in its string tables.

#include "platform/foundation/Locale.hpp"
#include "platform/foundation/TextRange.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform {

// The format text with the arguments put in at its object placeholders: "%@" takes the next
// argument in order, "%1$@", "%2$@"... the argument at that position, and "%%" is a percent
// sign. Arguments are put in as they are, never read as formats themselves; arguments beyond
// the placeholders are ignored. A placeholder without an argument, and any other "%" sequence,
// stays in the text as written, so a table that asks for more than it is given shows where.
// So does every placeholder after as many as there are arguments have been filled ("%1$@ %1$@"
// with one argument fills the first only): a text takes no more placeholders than it is given
// arguments, and a text that repeats one thousands of times cannot make the result grow with
// their product. The result is never longer than the format plus, for each argument, the
// longest argument.
// The locale is the one the texts are in; object placeholders take no locale conventions.
std::string formatString(std::string_view format, const Locale& locale,
                         std::span<const std::string_view> arguments);

// The same text, with where each argument went: its first place in the text, none for an
// argument that no placeholder took.
struct FormattedString {
    std::string text;
    std::vector<std::optional<TextRange>> places;  // one per argument
};
FormattedString formatStringPlacing(std::string_view format, const Locale& locale,
                                    std::span<const std::string_view> arguments);

}  // namespace oru::platform
