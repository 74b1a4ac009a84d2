#pragma once

// The quota meter: a 5-point pill whose leading part is filled in proportion to the progress
// view's fraction, green normally and amber when what is left counts as low. In increased
// contrast a low fill is outlined too, so that it differs from a normal one by more than its
// colour.

#include "platform/views/View.hpp"
#include "widget/views/QuotaPalette.hpp"

namespace oru {

struct QuotaMeterStyle {
    static constexpr double height = 5;
    // The width of a low fill's outline in increased contrast.
    static constexpr double outlineWidth = 1;

    QuotaPalette palette;

    // The fraction is used as it comes (0 when the progress view has none): no clamping. The
    // fill takes the low-fill colour when the fraction counts as low (isLow, QuotaState.hpp),
    // and in increased contrast an outline in the primary text's colour, inside its frame.
    [[nodiscard]] platform::views::View makeBody(
        const platform::views::ProgressViewConfiguration& configuration) const;
};

}  // namespace oru
