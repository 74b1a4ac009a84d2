/*
 * Looks widget sizes up in the shared table by linear search, from a size to its names and from a
 * short name back to the size.
 */
#include "platform/widgetkit/Timeline.hpp"

#include <algorithm>

namespace oru::platform {

namespace {

const WidgetFamilyName& namesOf(WidgetFamily family) {
    const auto* names = std::ranges::find(widgetFamilyNames, family, &WidgetFamilyName::family);
    // A value outside the table, such as one cast from an integer, gets the first row's names.
    return names != std::ranges::end(widgetFamilyNames) ? *names : widgetFamilyNames[0];
}

}  // namespace

std::string_view name(WidgetFamily family) {
    return namesOf(family).name;
}

std::string_view shortName(WidgetFamily family) {
    return namesOf(family).shortName;
}

std::optional<WidgetFamily> widgetFamilyNamed(std::string_view shortName) {
    const auto* names =
        std::ranges::find(widgetFamilyNames, shortName, &WidgetFamilyName::shortName);
    if (names == std::ranges::end(widgetFamilyNames)) return std::nullopt;
    return names->family;
}

}  // namespace oru::platform
