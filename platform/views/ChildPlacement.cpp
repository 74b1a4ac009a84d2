/*
 * Moves finished subtrees into place: an alignment and the free space give an offset, which is
 * added to the frame of the view and to those of its descendants, so frames in one tree share a
 * coordinate space instead of being relative to their parent. The content has to arrive with its
 * origin at (0, 0), because offsets are added to the origin, not assigned.
 */
#include "platform/views/ChildPlacement.hpp"

#include <utility>

namespace oru::platform::views::detail {

void moveBy(LaidOutView& node, double dx, double dy) {
    node.frame.origin.x += dx;
    node.frame.origin.y += dy;
    for (LaidOutView& child : node.children) moveBy(child, dx, dy);
}

// A child longer than its container gets a negative offset: centred, 40 in 100 starts at 30, and
// 100 in 40 starts at -30, overflowing equally on both sides.
double horizontalOffset(double container, double child, HorizontalAlignment alignment,
                        LayoutDirection direction) {
    const bool rightToLeft = direction == LayoutDirection::rightToLeft;
    switch (alignment) {
        case HorizontalAlignment::leading: return rightToLeft ? container - child : 0;
        case HorizontalAlignment::center: return (container - child) / 2;
        case HorizontalAlignment::trailing: return rightToLeft ? 0 : container - child;
    }
    return 0;
}

double verticalOffset(double container, double child, VerticalAlignment alignment) {
    switch (alignment) {
        case VerticalAlignment::top:
        case VerticalAlignment::firstTextBaseline: return 0;
        case VerticalAlignment::center: return (container - child) / 2;
        case VerticalAlignment::bottom: return container - child;
    }
    return 0;
}

void align(LaidOutView& child, Size size, Alignment alignment, LayoutDirection direction) {
    moveBy(child,
           horizontalOffset(size.width, child.frame.size.width, alignment.horizontal, direction),
           verticalOffset(size.height, child.frame.size.height, alignment.vertical));
}

LaidOutView holding(std::string type, Size size, LaidOutView content, Alignment alignment,
                    LayoutDirection direction) {
    align(content, size, alignment, direction);
    // The new node keeps its own origin at (0, 0), so that a parent can place it in turn.
    LaidOutView node{.type = std::move(type)};
    node.frame.size = size;
    node.children.push_back(std::move(content));
    return node;
}

}  // namespace oru::platform::views::detail
