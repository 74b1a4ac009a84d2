#pragma once

// The lines the widget service writes for panels and bars, one per change of what the entry
// says: a JSON object for waybar's custom modules, or the short text alone for bars that read
// plain lines (polybar, i3blocks, scripts).
//
// The JSON line holds "text" (the summary's short text), "tooltip" (its details, a line
// each), "class" (the summary's classes, an array), "percentage" (only when the entry shows a
// share) and "alt" (the main state's name). waybar reads "text" and "tooltip" as Pango markup,
// so both are escaped for it; the plain line is the short text as it is. Neither line ends
// with a line break, and neither holds one: in the plain line each line break of any kind (CR
// LF being one) and each other control character becomes a space (OneLineText.hpp).

#include "platform/foundation/NameTable.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace oru::platform {

enum class TextFormat { waybar, plain };

// Each format's name, as the command line spells it.
inline constexpr ValueName<TextFormat> textFormatNames[] = {
    {TextFormat::waybar, "waybar"},
    {TextFormat::plain, "plain"},
};

std::string_view name(TextFormat format);
// The format with that name, if any.
std::optional<TextFormat> textFormatNamed(std::string_view name);

// The text with the characters that Pango markup gives a meaning (& < > ' ") written as
// entities, as waybar shows it literally.
std::string pangoEscaped(std::string_view text);

// The line in `format` for an entry said as `summary`.
std::string textLine(TextFormat format, const WidgetSummary& summary);

}  // namespace oru::platform
