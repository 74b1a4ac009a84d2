#include "platform/views/Color.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace oru::platform::views {
namespace {

// A component from 0 to 1 as the nearest of 0 to 255; out-of-range components are clamped
// and a component that is not a number counts as 0.
unsigned byteOf(double component) {
    if (!(component > 0)) return 0;
    return static_cast<unsigned>(std::lround(std::min(component, 1.0) * 255.0));
}

}  // namespace

Color Color::rgb(std::uint32_t value) {
    const auto component = [value](int shift) {
        return static_cast<double>((value >> shift) & 0xFFU) / 255.0;
    };
    return Color{component(16), component(8), component(0), 1.0};
}

std::string Color::hex() const {
    static constexpr std::array<char, 16> digits{'0', '1', '2', '3', '4', '5', '6', '7',
                                                 '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    std::string text = "#";
    for (double component : {red, green, blue}) {
        const unsigned byte = byteOf(component);
        text += digits[byte >> 4];
        text += digits[byte & 0xFU];
    }
    return text;
}

}  // namespace oru::platform::views
