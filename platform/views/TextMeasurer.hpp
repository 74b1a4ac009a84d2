#pragma once

// How text is measured and, for a line limit, cut. The layout asks through this interface so
// that tests can measure with fixed metrics and rendering with the real shaping engine.

#include "platform/views/Geometry.hpp"

#include <optional>
#include <string>

namespace platform::views {

struct TextLayoutRequest {
    std::string text;
    Font font;
    // Wrap at this width; none: one line at its natural width.
    std::optional<double> width;
    // At most this many lines; the last shown line ends with an ellipsis when text is cut.
    std::optional<int> lineLimit;
    LayoutDirection direction = LayoutDirection::leftToRight;
};

struct MeasuredText {
    Size size;            // never wider than the widest line
    std::string shown;    // the text as it will be drawn (cut with "…" when it did not fit)
};

class TextMeasurer {
public:
    TextMeasurer() = default;
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;
    virtual ~TextMeasurer() = default;

    [[nodiscard]] virtual MeasuredText measure(const TextLayoutRequest& request) const = 0;
};

}  // namespace platform::views
