/*
 * Converts colours from packed 24-bit values to components from 0 to 1 and on to hex text, and
 * builds fonts from a text style or a size. Every function returns a new value and shares no state
 * with the others.
 */
#include "platform/views/Geometry.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::views {
namespace {

// A component from 0 to 1 as the nearest of 0 to 255; out-of-range components are clamped
// and a component that is not a number counts as 0.
unsigned byteOf(double component) {
    // Written as a negation so that a component that is not a number ends here too; `component <=
    // 0` would let it through to `lround`, which has no defined result for it.
    if (!(component > 0)) return 0;
    // Halves round up: 0.5 gives 127.5, hence 128.
    return static_cast<unsigned>(std::lround(std::min(component, 1.0) * 255.0));
}

}  // namespace

// 0xFF8000 gives red 1, green 128/255 and blue 0; `hex` rounds these back to "#FF8000".
Color Color::rgb(std::uint32_t value) {
    const auto component = [value](int shift) {
        return static_cast<double>((value >> shift) & 0xFFU) / 255.0;
    };
    return Color{component(16), component(8), component(0), 1.0};
}

// Opacity is left out, so colours that differ only in it give the same text.
std::string Color::hex() const {
    static constexpr std::array<char, 16> digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string text = "#";
    for (double component : {red, green, blue}) {
        const unsigned byte = byteOf(component);
        // A byte is at most 255, so both halves index within the 16 digits: 163 gives 10 and 3,
        // "A3".
        text += digits[byte >> 4];
        text += digits[byte & 0xFU];
    }
    return text;
}

Font Font::system(TextStyle style) {
    const auto styled = [style](double size, FontWeight weight) {
        Font font = system(size, weight);
        // Set afterwards, because the overload for sizes leaves the style empty.
        font.style = style;
        return font;
    };
    switch (style) {
        case TextStyle::largeTitle: return styled(26, FontWeight::regular);
        case TextStyle::title: return styled(22, FontWeight::regular);
        case TextStyle::title2: return styled(17, FontWeight::regular);
        case TextStyle::title3: return styled(15, FontWeight::regular);
        case TextStyle::headline: return styled(13, FontWeight::bold);
        case TextStyle::body: return styled(13, FontWeight::regular);
        case TextStyle::callout: return styled(12, FontWeight::regular);
        case TextStyle::subheadline: return styled(11, FontWeight::regular);
        case TextStyle::footnote: return styled(10, FontWeight::regular);
        case TextStyle::caption: return styled(10, FontWeight::regular);
        case TextStyle::caption2: return styled(10, FontWeight::medium);
    }
    return styled(13, FontWeight::regular);
}

Font Font::system(double size, FontWeight weight, FontDesign design) {
    Font font;
    font.size = size;
    font.weight = weight;
    font.design = design;
    return font;
}

// Keeps the recorded style and the size, so a font with a changed weight can still be traced to
// its text style.
Font Font::withWeight(FontWeight newWeight) const {
    Font font = *this;
    font.weight = newWeight;
    return font;
}

Font Font::withMonospacedDigit() const {
    Font font = *this;
    font.monospacedDigit = true;
    return font;
}

}  // namespace platform::views
