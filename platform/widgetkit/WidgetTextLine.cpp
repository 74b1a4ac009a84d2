#include "platform/widgetkit/WidgetTextLine.hpp"

#include "platform/foundation/IsolatedText.hpp"
#include "platform/foundation/OneLineText.hpp"
#include "platform/foundation/XmlText.hpp"
#include "platform/widgetkit/WidgetIcon.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <optional>
#include <string_view>

namespace oru::platform {
namespace {

std::string waybarLine(const WidgetSummary& summary) {
    std::string tooltip;
    for (const std::string& line : summary.details) {
        if (!tooltip.empty()) tooltip += '\n';
        tooltip += line;
    }
    boost::json::object object;
    object["text"] = pangoEscaped(summary.text);
    object["tooltip"] = pangoEscaped(tooltip);
    boost::json::array classes;
    for (const std::string& name : summary.classes) classes.emplace_back(name);
    object["class"] = std::move(classes);
    if (summary.percentage) object["percentage"] = *summary.percentage;
    object["alt"] = summary.alt;
    // Serialized on one line, with the text as UTF-8 and control characters escaped.
    return boost::json::serialize(object);
}

// Everything a panel's own indicator shows, as plain texts: the short text, the tooltip's
// lines, the states, the accounts for a menu, the words of opening the usage page and its URL,
// and the icon as SVG.
std::string jsonLine(const WidgetSummary& summary) {
    const auto texts = [](const std::vector<std::string>& lines) {
        boost::json::array array;
        for (const std::string& line : lines) array.emplace_back(oneLineText(line));
        return array;
    };
    boost::json::object object;
    object["text"] = oneLineText(summary.text);
    object["lines"] = texts(summary.details);
    object["class"] = texts(summary.classes);
    if (summary.percentage) object["percentage"] = *summary.percentage;
    object["alt"] = summary.alt;
    object["items"] = texts(summary.items);
    object["openAction"] = summary.openAction;
    if (summary.url) object["url"] = *summary.url;
    object["icon"] = summaryIconSvg(summary);
    return boost::json::serialize(object);
}

// A bar that reads lines takes a line break as the end of the text.
std::string plainLine(const WidgetSummary& summary) {
    return oneLineText(summary.text);
}

// The colour a state's text is set in, as "#RRGGBB"; none: the bar's own.
std::optional<std::string_view> stateColor(const WidgetSummary& summary) {
    const auto has = [&](std::string_view name) {
        return std::ranges::find(summary.classes, name) != summary.classes.end();
    };
    if (has("low")) return "#E9B47D";
    if (has("stale") || has("unavailable") || has("empty")) return "#A4A7AF";
    return std::nullopt;
}

// polybar lays a line out without the bidirectional algorithm and has no glyph for an isolate,
// which it leaves out with a warning in its log at every line: they go first.
std::string polybarLine(const WidgetSummary& summary) {
    const std::string text = polybarEscaped(withoutIsolates(oneLineText(summary.text)));
    const auto color = stateColor(summary);
    if (!color) return text;
    return "%{F" + std::string(*color) + "}" + text + "%{F-}";
}

std::string i3blocksLine(const WidgetSummary& summary) {
    const std::string text = pangoEscaped(oneLineText(summary.text));
    const auto color = stateColor(summary);
    if (!color) return text;
    return "<span foreground=\"" + std::string(*color) + "\">" + text + "</span>";
}

}  // namespace

std::string_view name(TextFormat format) {
    return nameIn(textFormatNames, format);
}

std::optional<TextFormat> textFormatNamed(std::string_view name) {
    return valueNamed(textFormatNames, name);
}

std::string pangoEscaped(std::string_view text) {
    return escapedXmlText(text);
}

std::string polybarEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        escaped += text[at];
        if (text[at] == '%' &&
            (at + 1 == text.size() || text[at + 1] == '{' || text[at + 1] == '%')) {
            escaped += "\u2060";
        }
    }
    return escaped;
}

std::string textLine(TextFormat format, const WidgetSummary& summary) {
    switch (format) {
        case TextFormat::waybar: return waybarLine(summary);
        case TextFormat::polybar: return polybarLine(summary);
        case TextFormat::i3blocks: return i3blocksLine(summary);
        case TextFormat::plain: return plainLine(summary);
        case TextFormat::json: return jsonLine(summary);
    }
    return plainLine(summary);
}

}  // namespace oru::platform
