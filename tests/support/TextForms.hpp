#pragma once

// What the tests of the widget's text forms (a bar's line, a notification) share: the words as
// the shipped tables make them in English in UTC, and the isolating marks around values.

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"

#include <string>

namespace oru::testing {

// The widget's shipped string tables, English, UTC.
inline platform::WidgetRenderingEnvironment englishInUtc() {
    return platform::WidgetRenderingEnvironment{
        .widgetFamily = platform::WidgetFamily::systemSmall,
        .mainBundle = platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR),
        .preferredLanguages = {"en"},
        .timeZone = platform::TimeZone{"UTC"},
    };
}

// A value as the words set it among them: between U+2068 and U+2069.
inline std::string isolated(const std::string& value) {
    return "\u2068" + value + "\u2069";
}

// `text` without its isolating marks, which show as nothing.
inline std::string withoutIsolates(std::string text) {
    for (const std::string mark : {"\u2068", "\u2069"}) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            text.erase(at, mark.size());
        }
    }
    return text;
}

}  // namespace oru::testing
