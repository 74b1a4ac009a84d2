/*
 * Expands placeholders in one pass from left to right, copying literal text up to a percent sign
 * and deciding there what the sign begins. The same pass notes where an argument first landed; the
 * plain form runs it and drops those ranges. Arguments go straight to the output without being
 * scanned, so a percent sign inside one has no effect.
 */
#include "platform/foundation/StringFormat.hpp"

namespace oru::platform {

std::string formatString(std::string_view format, const Locale& locale,
                         std::span<const std::string_view> arguments) {
    return formatStringPlacing(format, locale, arguments).text;
}

FormattedString formatStringPlacing(std::string_view format, const Locale&,
                                    std::span<const std::string_view> arguments) {
    FormattedString formatted{.text = {},
                              .places = std::vector<std::optional<TextRange>>(arguments.size())};
    std::string& out = formatted.text;
    out.reserve(format.size());
    std::size_t nextArgument = 0;
    // No more placeholders are filled than there are arguments, which bounds the result.
    std::size_t filled = 0;
    while (!format.empty()) {
        const std::size_t percent = format.find('%');
        out.append(format.substr(0, percent));
        if (percent == std::string_view::npos) break;
        format.remove_prefix(percent);

        if (format.starts_with("%%")) {
            out += '%';
            format.remove_prefix(2);
            continue;
        }
        // "%@" or "%<position>$@"; anything else is copied as written.
        std::size_t length = 1;
        std::size_t position = 0;
        // The bound stops the number from overflowing. With two arguments, "%12345$@" is read as
        // far as 12; "$@" does not follow there, so the text is copied as written.
        while (length < format.size() && format[length] >= '0' && format[length] <= '9' &&
               position < arguments.size() + 1) {
            position = position * 10 + static_cast<std::size_t>(format[length] - '0');
            ++length;
        }
        const bool positional = length > 1 && format.substr(length).starts_with("$@");
        const bool sequential = length == 1 && format.substr(1).starts_with("@");
        // Only the percent sign is consumed; the characters after it are then copied as literal
        // text, so "%d%@" still fills its second placeholder.
        if (!positional && !sequential) {
            out += '%';
            format.remove_prefix(1);
            continue;
        }
        const std::size_t placeholderLength = positional ? length + 2 : 2;
        // Positional placeholders do not advance the sequential counter: in "%2$@ %@" the second
        // takes the first argument. Position 0 wraps around here and is turned away by the next
        // test.
        const std::size_t index = positional ? position - 1 : nextArgument++;
        if ((positional && position == 0) || index >= arguments.size() ||
            filled == arguments.size()) {
            out.append(format.substr(0, placeholderLength));
        } else {
            // Taken before the append, while the output's size is still the argument's start: "xy"
            // put into "a %@" lands at 2 to 4. Later uses of the argument leave its range alone.
            if (!formatted.places[index]) {
                formatted.places[index] =
                    TextRange{out.size(), out.size() + arguments[index].size()};
            }
            out.append(arguments[index]);
            ++filled;
        }
        format.remove_prefix(placeholderLength);
    }
    return formatted;
}

}  // namespace oru::platform
