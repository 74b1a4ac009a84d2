#include "platform/widgetkit/WidgetTextLine.hpp"

#include "platform/foundation/OneLineText.hpp"
#include "platform/foundation/XmlText.hpp"

#include <boost/json.hpp>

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

// A bar that reads lines takes a line break as the end of the text.
std::string plainLine(const WidgetSummary& summary) {
    return oneLineText(summary.text);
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

std::string textLine(TextFormat format, const WidgetSummary& summary) {
    switch (format) {
        case TextFormat::waybar: return waybarLine(summary);
        case TextFormat::plain: return plainLine(summary);
    }
    return plainLine(summary);
}

}  // namespace oru::platform
