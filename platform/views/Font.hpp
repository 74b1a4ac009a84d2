#pragma once

// Fonts: the standard text styles and the system font at a size, weight and design.

#include <optional>

namespace oru::platform::views {

// The standard text styles a view names instead of a size.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

enum class FontWeight { regular, medium, semibold, bold };
enum class FontDesign { standard, rounded };

// A font: a standard text style, or the system font at a size; with a weight, a design and
// optionally digits of equal width.
//
// The standard styles map to these sizes (points) and weights, close to common desktop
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

}  // namespace oru::platform::views
