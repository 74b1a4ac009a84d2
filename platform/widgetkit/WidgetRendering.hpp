#pragma once

// What the widget service binds when it draws an entry: the size, the appearance, and the
// desktop's settings a view may read.

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/views/Color.hpp"
#include "platform/views/Geometry.hpp"
#include "platform/widgetkit/Timeline.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oru::platform {

struct WidgetRenderingEnvironment {
    WidgetFamily widgetFamily = WidgetFamily::systemSmall;
    views::ColorScheme colorScheme = views::ColorScheme::light;
    views::ColorSchemeContrast colorSchemeContrast = views::ColorSchemeContrast::standard;
    // The widget's own resources.
    std::shared_ptr<const Bundle> mainBundle;
    // The user's languages, most preferred first.
    std::vector<std::string> preferredLanguages;
    // The system's current time zone.
    TimeZone timeZone{"UTC"};
};

// The appearance the desktop prefers, for the widgets that follow it: a scheme and a contrast,
// each none when it states no preference (or cannot be asked).
struct PreferredAppearance {
    std::optional<views::ColorScheme> colorScheme;
    std::optional<views::ColorSchemeContrast> contrast;

    friend bool operator==(const PreferredAppearance&, const PreferredAppearance&) = default;
};

// The text of one of the widget's own keys (a display name, a description) in the user's
// language: from the best of the widget's localizations, the key itself where it has none.
std::string widgetText(const Bundle& resources, std::string_view key,
                       const std::vector<std::string>& preferredLanguages);

// The size a family is drawn at, in points: close to the desktop's own widget sizes.
inline views::Size displaySize(WidgetFamily family) {
    switch (family) {
        case WidgetFamily::systemSmall: return {170, 170};
        case WidgetFamily::systemMedium: return {364, 170};
    }
    return {170, 170};
}

}  // namespace oru::platform
