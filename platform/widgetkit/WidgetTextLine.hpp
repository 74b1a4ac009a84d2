#pragma once

// The lines the widget service writes for panels and bars, one per change of what the entry
// says: a JSON object for waybar's custom modules, the short text marked up for polybar or for
// i3blocks, the short text alone for scripts, or everything as plain texts in JSON for a
// panel's own indicator.
//
// The waybar line holds "text" (the summary's short text), "tooltip" (its details, a line
// each), "class" (the summary's classes, an array), "percentage" (only when the entry shows a
// share) and "alt" (the main state's name). waybar reads "text" and "tooltip" as Pango markup,
// so both are escaped for it.
//
// The polybar line is the short text in polybar's formatting: polybar reads "%{...}" in a
// script's output as its own tags (colours, and actions that run commands on a click), and
// has no escape for them, so a word joiner (U+2060, which shows as nothing) follows each "%"
// of the text that a "{" or another "%" follows, or that ends it. polybar lays text out
// without the bidirectional algorithm, and has no glyph for the isolates that set values apart
// (U+2066 to U+2069, see IsolatedText.hpp): they are left out of its line. The i3blocks line is the
// short text as Pango markup (for `markup=pango`), escaped. Both colour the text by the
// entry's state with tags of their own: "low" in the widget's low colour, "stale",
// "unavailable" and "empty" in its secondary text colour (both as the dark widget draws them,
// as most bars are dark), "normal" not at all, in the bar's own colour.
//
// The "json" line is made for a panel's own indicator (a desktop shell's extension), which
// shows what it is given and decides nothing: one JSON object of plain texts, unescaped, with
// "text", "lines" (the tooltip's lines, an array), "class", "percentage" and "alt" as above,
// "items" (each shown account on one line, for a menu), "openAction" (the words of the menu's
// item that opens the usage page), "url" (what that item opens, when there is one) and "icon"
// (the tray's ring as an SVG document, WidgetIcon.hpp).
//
// The plain line is the short text as it is, for scripts: unescaped, so no bar that reads
// markup should be given it. No line ends with a line break, and none holds one: each line
// break of any kind (CR LF being one) and each other control character becomes a space
// (OneLineText.hpp).

#include "platform/foundation/NameTable.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace oru::platform {

enum class TextFormat { waybar, polybar, i3blocks, plain, json };

// Each format's name, as the command line spells it.
inline constexpr ValueName<TextFormat> textFormatNames[] = {
    {TextFormat::waybar, "waybar"},     {TextFormat::polybar, "polybar"},
    {TextFormat::i3blocks, "i3blocks"}, {TextFormat::plain, "plain"},
    {TextFormat::json, "json"},
};

std::string_view name(TextFormat format);
// The format with that name, if any.
std::optional<TextFormat> textFormatNamed(std::string_view name);

// The text with the characters that Pango markup gives a meaning (& < > ' ") written as
// entities, as waybar shows it literally.
std::string pangoEscaped(std::string_view text);

// The text with no "%" that polybar could read as the start of a tag (see above).
std::string polybarEscaped(std::string_view text);

// The line in `format` for an entry said as `summary`.
std::string textLine(TextFormat format, const WidgetSummary& summary);

}  // namespace oru::platform
