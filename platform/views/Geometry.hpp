#pragma once

// Points, sizes, rectangles, insets and alignments: where views go. Lengths are layout points;
// a rendering scale turns them into pixels.

#include <optional>

namespace oru::platform::views {

struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    [[nodiscard]] double minX() const { return origin.x; }
    [[nodiscard]] double minY() const { return origin.y; }
    [[nodiscard]] double maxX() const { return origin.x + size.width; }
    [[nodiscard]] double maxY() const { return origin.y + size.height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A size offered to a view. A dimension that is none asks for the view's ideal length; zero
// and infinity ask for its minimum and maximum.
struct ProposedSize {
    std::optional<double> width;
    std::optional<double> height;
    friend bool operator==(const ProposedSize&, const ProposedSize&) = default;
};

struct EdgeInsets {
    double top = 0;
    double leading = 0;
    double bottom = 0;
    double trailing = 0;
    static EdgeInsets all(double length) { return {length, length, length, length}; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

enum class HorizontalAlignment { leading, center, trailing };
// `firstTextBaseline` aligns a horizontal stack's children on the baseline of their first text
// (a child without one on its bottom edge); elsewhere it places as `top` does.
enum class VerticalAlignment { top, center, bottom, firstTextBaseline };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() {
        return {HorizontalAlignment::leading, VerticalAlignment::center};
    }
    static constexpr Alignment trailing() {
        return {HorizontalAlignment::trailing, VerticalAlignment::center};
    }
    static constexpr Alignment top() {
        return {HorizontalAlignment::center, VerticalAlignment::top};
    }
    static constexpr Alignment topLeading() {
        return {HorizontalAlignment::leading, VerticalAlignment::top};
    }
    friend bool operator==(const Alignment&, const Alignment&) = default;
};

enum class LayoutDirection { leftToRight, rightToLeft };

}  // namespace oru::platform::views
