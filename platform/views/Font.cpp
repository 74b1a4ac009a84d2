/*
 * Builds font values: a text style is turned into a size and weight and stays recorded in the
 * font, while a font of a given size records none. The `with` functions change one field of a
 * copy, so calls can be chained.
 */
#include "platform/views/Font.hpp"

namespace oru::platform::views {

Font Font::system(TextStyle style) {
    const auto styled = [style](double size, FontWeight weight) {
        // A size and a weight select the other overload, so this does not recurse.
        Font font = system(size, weight);
        font.style = style;
        return font;
    };
    switch (style) {
        case TextStyle::largeTitle: return styled(26, FontWeight::regular);
        case TextStyle::title: return styled(22, FontWeight::regular);
        case TextStyle::title2: return styled(17, FontWeight::regular);
        case TextStyle::title3: return styled(15, FontWeight::regular);
        case TextStyle::headline: return styled(13, FontWeight::bold);
        case TextStyle::body: return styled(13, FontWeight::regular);
        case TextStyle::callout: return styled(12, FontWeight::regular);
        case TextStyle::subheadline: return styled(11, FontWeight::regular);
        case TextStyle::footnote: return styled(10, FontWeight::regular);
        case TextStyle::caption: return styled(10, FontWeight::regular);
        case TextStyle::caption2: return styled(10, FontWeight::medium);
    }
    // Reached only by a value outside the enumerators.
    return styled(13, FontWeight::regular);
}

Font Font::system(double size, FontWeight weight, FontDesign design) {
    Font font;
    font.size = size;
    font.weight = weight;
    font.design = design;
    return font;
}

// The style survives the change: a headline made regular has body's size and weight, yet differs
// from body under `==`.
Font Font::withWeight(FontWeight newWeight) const {
    Font font = *this;
    font.weight = newWeight;
    return font;
}

Font Font::withMonospacedDigit() const {
    Font font = *this;
    font.monospacedDigit = true;
    return font;
}

}  // namespace oru::platform::views
