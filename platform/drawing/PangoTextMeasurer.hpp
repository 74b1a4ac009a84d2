#pragma once

// Measures text the way the renderer draws it: both lay it out with `makeTextLayout`, from the
// same font set, so a text drawn in the frame that its measurement gave breaks into the same
// lines and is cut at the same place.
//
// Sizes of the standard text styles come with the font (`Font::system` maps them to the sizes
// the widget is designed in: large title 26, title 22, title 2 17, title 3 15, headline 13
// bold, body 13, callout 12, subheadline 11, footnote 10, caption 10, caption 2 10 medium);
// the measurer uses the font's size in points as it is.

#include "platform/drawing/FontSet.hpp"
#include "platform/views/TextMeasurer.hpp"

namespace oru::platform::views {

// A layout of `request` in `context` (a context of `fonts`, made for the request's direction):
// the font's families, weight and size, lines of the font's own line height, digits of equal
// width for `monospacedDigit`; wrapped
// between words, or within a word that does not fit, at the request's width; with a line limit
// at most that many lines, the last one cut at its end with "…" (a cut needs a width). Lines
// start at the leading edge: the left in left-to-right text, the right in right-to-left text,
// which is also the text's base direction.
GObjectPtr<PangoLayout> makeTextLayout(const FontSet& fonts, PangoContext* context,
                                       const TextLayoutRequest& request);

class PangoTextMeasurer final : public TextMeasurer {
public:
    explicit PangoTextMeasurer(FontSet fonts);

    // The logical size of the laid-out text (the widest line, so never wider than the text on
    // one line; the height of its lines) and the text as drawn: with an ellipsis, what remains
    // of it followed by "…". Only the beginning of a long text that can be seen is laid out
    // (`measureVisibleText`): the text as drawn is that beginning, cut as usual.
    [[nodiscard]] MeasuredText measure(const TextLayoutRequest& request) const override;

private:
    [[nodiscard]] MeasuredText measureWhole(const TextLayoutRequest& request) const;

    FontSet fonts_;
};

}  // namespace oru::platform::views
