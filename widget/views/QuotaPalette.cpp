/*
 * Picks the value for the scheme and splits it into colour components from 0 to 1.
 */
#include "widget/views/QuotaPalette.hpp"

namespace oru {

platform::views::Color QuotaPalette::color(std::uint32_t light, std::uint32_t dark) const {
    const std::uint32_t value = scheme == platform::views::ColorScheme::dark ? dark : light;
    const auto component = [&](unsigned shift) {
        return static_cast<double>((value >> shift) & 0xFFU) / 255.0;
    };
    // 0x368463 gives 54, 132 and 99, each over 255.
    return platform::views::Color{component(16), component(8), component(0), 1.0};
}

}  // namespace oru
