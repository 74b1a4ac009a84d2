/*
 * Turns the sizes, appearances and contrasts asked for into what is drawn. Names go through the
 * tables in the header, in both directions for appearances, so a new value needs its row there as
 * well as its case in the switch here. The desktop's preference counts only for the automatic
 * values and is passed in by the caller, so nothing here keeps state.
 */
#include "service/outputs/Placement.hpp"

#include <algorithm>

namespace oru::service {

std::string_view name(Appearance appearance) {
    return platform::nameIn(appearanceNames, appearance);
}

std::optional<Appearance> appearanceNamed(std::string_view name) {
    return platform::valueNamed(appearanceNames, name);
}

platform::views::ColorScheme schemeOf(Appearance appearance,
                                      std::optional<platform::views::ColorScheme> preferred) {
    switch (appearance) {
        case Appearance::light: return platform::views::ColorScheme::light;
        case Appearance::dark: return platform::views::ColorScheme::dark;
        case Appearance::automatic: return preferred.value_or(platform::views::ColorScheme::light);
    }
    // Reached only by a value that is none of the enumerators; the cases above all return.
    return platform::views::ColorScheme::light;
}

std::optional<Contrast> contrastNamed(std::string_view name) {
    return platform::valueNamed(contrastNames, name);
}

platform::views::ColorSchemeContrast contrastOf(
    Contrast contrast, std::optional<platform::views::ColorSchemeContrast> preferred) {
    switch (contrast) {
        case Contrast::normal: return platform::views::ColorSchemeContrast::standard;
        case Contrast::high: return platform::views::ColorSchemeContrast::increased;
        case Contrast::automatic:
            return preferred.value_or(platform::views::ColorSchemeContrast::standard);
    }
    return platform::views::ColorSchemeContrast::standard;
}

// An automatic placement is named "auto" and not after the scheme it resolves to, so its path
// stays the same when the desktop's preference changes.
std::string fileBaseName(const Placement& placement) {
    return std::string(platform::shortName(placement.family)) + "-" +
           std::string(name(placement.appearance));
}

// Small asked for twice with light and dark gives small-light and small-dark, once each. Without
// appearances the result is empty, even when families are named.
std::vector<Placement> placements(const std::vector<WidgetFamily>& families,
                                  const std::vector<Appearance>& appearances,
                                  const std::vector<WidgetFamily>& offered) {
    std::vector<Placement> result;
    for (WidgetFamily family : families.empty() ? offered : families) {
        if (std::ranges::find(offered, family) == offered.end()) continue;
        for (Appearance appearance : appearances) {
            const Placement placement{family, appearance};
            if (std::ranges::find(result, placement) == result.end()) result.push_back(placement);
        }
    }
    return result;
}

bool followsDesktop(const std::vector<Placement>& placements) {
    return std::ranges::any_of(placements, [](const Placement& placement) {
        return placement.appearance == Appearance::automatic;
    });
}

// The padding becomes part of the view before layout, so the margin lies inside the widget's
// display size and takes 32 points from its width and its height.
platform::views::View placedContent(platform::views::View content, bool contentMargins) {
    if (!contentMargins) return content;
    return content.padding(platform::views::EdgeInsets::all(serviceContentMargin));
}

}  // namespace oru::service
