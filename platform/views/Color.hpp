#pragma once

// Colours, the two colour schemes a view is drawn in, and the two contrasts.

#include <cstdint>
#include <string>

namespace oru::platform::views {

enum class ColorScheme { light, dark };

// How far colours stand apart: as usual, or further for eyes that need it (the desktop's
// high-contrast setting).
enum class ColorSchemeContrast { standard, increased };

// An sRGB colour, components from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    // From 0xRRGGBB; bits above the 24 colour bits are ignored.
    static Color rgb(std::uint32_t value);
    // "#RRGGBB", each component rounded to the nearest of 0 to 255.
    [[nodiscard]] std::string hex() const;

    friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace oru::platform::views
