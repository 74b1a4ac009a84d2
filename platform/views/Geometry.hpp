#pragma once

// Points, sizes, rectangles, insets, alignments, colours and fonts: the vocabulary of the view
// layer. Lengths are layout points; a rendering scale turns them into pixels.

#include <cstdint>
#include <optional>
#include <string>

namespace platform::views {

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
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    static constexpr Alignment center() { return {}; }
    static constexpr Alignment leading() { return {HorizontalAlignment::leading, VerticalAlignment::center}; }
    static constexpr Alignment trailing() { return {HorizontalAlignment::trailing, VerticalAlignment::center}; }
    static constexpr Alignment top() { return {HorizontalAlignment::center, VerticalAlignment::top}; }
    static constexpr Alignment topLeading() { return {HorizontalAlignment::leading, VerticalAlignment::top}; }
    friend bool operator==(const Alignment&, const Alignment&) = default;
};

enum class LayoutDirection { leftToRight, rightToLeft };
enum class ColorScheme { light, dark };

// An sRGB colour, components from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    // From 0xRRGGBB; bits above the 24 colour bits are ignored.
    static Color rgb(std::uint32_t value);
    // "#RRGGBB", each component rounded to the nearest of 0 to 255.
    [[nodiscard]] std::string hex() const;

    friend bool operator==(const Color&, const Color&) = default;
};

// The platform's standard text styles.
enum class TextStyle {
    largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2
};

enum class FontWeight { regular, medium, semibold, bold };
enum class FontDesign { standard, rounded };

// A font: a standard text style, or the system font at a size; with a weight, a design and
// optionally digits of equal width.
//
// The standard styles map to these sizes (points) and weights, close to the platform's desktop
// values; the renderer may adjust them where drawing shows a better match:
//   largeTitle 26 regular, title 22 regular, title2 17 regular, title3 15 regular,
//   headline 13 bold, body 13 regular, callout 12 regular, subheadline 11 regular,
//   footnote 10 regular, caption 10 regular, caption2 10 medium.
struct Font {
    std::optional<TextStyle> style;  // none for a font of a given size
    double size = 13;
    FontWeight weight = FontWeight::regular;
    FontDesign design = FontDesign::standard;
    bool monospacedDigit = false;

    // The standard style, at the size and weight the view layer maps it to.
    static Font system(TextStyle style);
    static Font system(double size, FontWeight weight = FontWeight::regular,
                       FontDesign design = FontDesign::standard);

    [[nodiscard]] Font withWeight(FontWeight newWeight) const;
    [[nodiscard]] Font withMonospacedDigit() const;

    friend bool operator==(const Font&, const Font&) = default;
};

}  // namespace platform::views
