/*
 * Looks up a widget's own text in the localization that best fits the user's languages, and in the
 * bundle itself when none fits or that localization has no bundle.
 */
#include "platform/widgetkit/WidgetRendering.hpp"

namespace oru::platform {

std::string widgetText(const Bundle& resources, std::string_view key,
                       const std::vector<std::string>& preferredLanguages) {
    const auto chosen =
        Bundle::preferredLocalizations(resources.localizations(), preferredLanguages);
    if (!chosen.empty()) {
        if (const auto localized = resources.localizationBundle(chosen.front())) {
            return localized->localizedString(key);
        }
    }
    return resources.localizedString(key);
}

}  // namespace oru::platform
