#pragma once

// Placing laid-out views. A view is laid out with its frame at (0, 0); its parent then moves it,
// with all its descendants, to its place in the parent's frame.

#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"

#include <string>

namespace oru::platform::views::detail {

void moveBy(LaidOutView& node, double dx, double dy);

// The offset of a child of length `child` placed in `container` by the alignment; leading is
// the right edge right to left.
double horizontalOffset(double container, double child, HorizontalAlignment alignment,
                        LayoutDirection direction);

double verticalOffset(double container, double child, VerticalAlignment alignment);

// Places `child`, laid out at (0, 0), inside a frame of `size` at (0, 0) by the alignment.
void align(LaidOutView& child, Size size, Alignment alignment, LayoutDirection direction);

// A node of `type` and `size` at (0, 0) holding `content`, placed inside it by the alignment.
LaidOutView holding(std::string type, Size size, LaidOutView content, Alignment alignment,
                    LayoutDirection direction);

}  // namespace oru::platform::views::detail
