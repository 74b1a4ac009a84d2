#pragma once

// The text measurements of one layout pass.

#include "platform/views/TextMeasurer.hpp"

#include <cstddef>
#include <unordered_map>
#include <utility>

namespace oru::platform::views::detail {

// The measurements of one layout pass. Stacks lay each child out several times (for its
// flexibility, then for its share), and that compounds at every level of nesting, so a pass
// asks for the same text at the same proposal many times over; the measurer answers each
// distinct request once. It lives as long as the pass: nothing is kept between layouts. A text
// longer than `longestKept` bytes is measured every time, so that what a pass keeps stays small
// whatever a snapshot's texts hold (the measurer lays out only the visible beginning of such a
// text anyway).
class PassMeasurements {
public:
    static constexpr std::size_t longestKept = 4096;

    explicit PassMeasurements(const TextMeasurer& measurer) : measurer_(measurer) {}

    MeasuredText measure(TextLayoutRequest request);

private:
    static std::size_t hashOf(const TextLayoutRequest& request);

    const TextMeasurer& measurer_;
    std::unordered_multimap<std::size_t, std::pair<TextLayoutRequest, MeasuredText>> measured_;
};

}  // namespace oru::platform::views::detail
