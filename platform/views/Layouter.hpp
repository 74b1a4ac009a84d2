#pragma once

// The layouter of one layout pass: what every kind of view is laid out with.

#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/View.hpp"

#include <optional>

namespace oru::platform::views::detail {

class PassMeasurements;

// Lays out the views of one pass, each kind by the `lay` function for its element, which the
// file named after what it lays out declares (StackLayout.hpp, TextLayout.hpp...).
class Layouter {
public:
    // `visibleArea`: the size of the widget, outside which nothing is seen; none for a view
    // laid out on its own. `measurements` serve the pass's texts.
    Layouter(PassMeasurements& measurements, std::optional<Size> visibleArea)
        : measurements_(measurements), visibleArea_(visibleArea) {}

    // The view proposed `proposal`, its frame at (0, 0), its descendants placed relative to it.
    LaidOutView operator()(const View& view, ProposedSize proposal,
                           const Environment& environment) const;

    [[nodiscard]] PassMeasurements& measurements() const { return measurements_; }
    [[nodiscard]] std::optional<Size> visibleArea() const { return visibleArea_; }

private:
    PassMeasurements& measurements_;
    std::optional<Size> visibleArea_;
};

}  // namespace oru::platform::views::detail
