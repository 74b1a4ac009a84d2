#pragma once

// The widget's colours: every colour it draws is a light/dark pair of 24-bit RGB values for
// standard contrast and another for increased contrast, resolved for the colour scheme and the
// contrast in effect.

#include "platform/views/Color.hpp"

#include <cstdint>

namespace oru {

// One colour in the light and the dark scheme, as 0xRRGGBB.
struct ColorPair {
    std::uint32_t light;
    std::uint32_t dark;
};

// One colour the widget draws with: its pair in standard contrast, and in increased contrast.
struct ColorRole {
    ColorPair standard;
    ColorPair increased;
};

// The complete table of colours the widget draws with. In increased contrast the backgrounds
// are white and black, secondary text stands at least 7:1 against them (WCAG relative
// luminance), the meter's track at least 3:1, a normal fill at least 3:1 against the track and
// a low fill at least 3:1 against a normal one.
namespace Colors {
inline constexpr ColorRole widgetBackground{{0xFAFAFA, 0x26272B}, {0xFFFFFF, 0x000000}};
inline constexpr ColorRole primaryText{{0x252628, 0xEFF0F2}, {0x000000, 0xFFFFFF}};
inline constexpr ColorRole secondaryText{{0x72767D, 0xA4A7AF}, {0x4A4D53, 0xB9BCC3}};
inline constexpr ColorRole meterTrack{{0xEEEFF1, 0x34353B}, {0x8F9298, 0x63666C}};
inline constexpr ColorRole meterFill{{0x368463, 0x76C9A3}, {0x034F31, 0x7DE8B4}};
inline constexpr ColorRole lowMeterFill{{0xB36721, 0xE9B47D}, {0xF0A020, 0xB5530A}};
}  // namespace Colors

struct QuotaPalette {
    platform::views::ColorScheme scheme = platform::views::ColorScheme::light;
    platform::views::ColorSchemeContrast contrast = platform::views::ColorSchemeContrast::standard;

    // `dark` in the dark scheme, `light` in any other, as an opaque sRGB colour; bits above
    // the 24 colour bits are ignored.
    [[nodiscard]] platform::views::Color color(std::uint32_t light, std::uint32_t dark) const;
    [[nodiscard]] platform::views::Color color(ColorPair pair) const {
        return color(pair.light, pair.dark);
    }
    // The role's pair for the contrast in effect, resolved for the scheme.
    [[nodiscard]] platform::views::Color color(const ColorRole& role) const {
        return color(contrast == platform::views::ColorSchemeContrast::increased ? role.increased
                                                                                 : role.standard);
    }
};

}  // namespace oru
