#pragma once

// The widget's colours: every colour it draws is a light/dark pair of 24-bit RGB values,
// resolved for the colour scheme in effect.

#include "platform/views/Color.hpp"

#include <cstdint>

namespace oru {

// The complete table of colour pairs the widget draws with, as 0xRRGGBB.
struct ColorPair {
    std::uint32_t light;
    std::uint32_t dark;
};

namespace Colors {
inline constexpr ColorPair widgetBackground{0xFAFAFA, 0x26272B};
inline constexpr ColorPair primaryText{0x252628, 0xEFF0F2};
inline constexpr ColorPair secondaryText{0x72767D, 0xA4A7AF};
inline constexpr ColorPair meterTrack{0xEEEFF1, 0x34353B};
inline constexpr ColorPair meterFill{0x368463, 0x76C9A3};
inline constexpr ColorPair lowMeterFill{0xB36721, 0xE9B47D};
}  // namespace Colors

struct QuotaPalette {
    platform::views::ColorScheme scheme = platform::views::ColorScheme::light;

    // `dark` in the dark scheme, `light` in any other, as an opaque sRGB colour; bits above
    // the 24 colour bits are ignored.
    [[nodiscard]] platform::views::Color color(std::uint32_t light, std::uint32_t dark) const;
    [[nodiscard]] platform::views::Color color(ColorPair pair) const {
        return color(pair.light, pair.dark);
    }
};

}  // namespace oru
