#pragma once

// The quota meter: a 5-point pill whose leading part is filled in proportion to the progress
// view's fraction, green normally and amber when less than a fifth is left.

#include "platform/views/View.hpp"
#include "widget/views/QuotaPalette.hpp"

namespace oru {

struct QuotaMeterStyle {
    static constexpr double height = 5;
    // Below this fraction the fill takes the low-fill colour; exactly this takes the usual one.
    static constexpr double lowFillThreshold = 0.2;

    QuotaPalette palette;

    // Whether a fraction takes the low-fill colour; a fraction that is not a number does not.
    [[nodiscard]] static bool isLow(double fraction) { return fraction < lowFillThreshold; }

    // The fraction is used as it comes (0 when the progress view has none): no clamping.
    [[nodiscard]] platform::views::View makeBody(
        const platform::views::ProgressViewConfiguration& configuration) const;
};

}  // namespace oru
