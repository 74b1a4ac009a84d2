#pragma once

// How text is measured and, for a line limit, cut. The layout asks through this interface so
// that tests can measure with fixed metrics and rendering with the real shaping engine.

#include "platform/views/Font.hpp"
#include "platform/views/Geometry.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace oru::platform::views {

struct TextLayoutRequest {
    std::string text;
    Font font;
    // Wrap at this width; none: one line at its natural width.
    std::optional<double> width;
    // At most this many lines; the last shown line ends with an ellipsis when text is cut.
    std::optional<int> lineLimit;
    LayoutDirection direction = LayoutDirection::leftToRight;
    // The area the text is drawn in (the widget), outside which nothing of it can be seen;
    // none: no bound. It lets a measurer leave out what could never show.
    std::optional<Size> visibleArea;
    // The language the text is written in, as a locale identifier ("zh-Hans", "ja"); it picks
    // the faces and glyph forms of characters that several languages share. Empty: the
    // measurer's own.
    std::string language;

    friend bool operator==(const TextLayoutRequest&, const TextLayoutRequest&) = default;
};

struct MeasuredText {
    Size size;          // never wider than the widest line
    std::string shown;  // the text as it will be drawn (cut with "…" when it did not fit)
    // The first line's baseline, down from the text's top.
    double firstBaseline = 0;
};

// The byte length of the first `clusters` grapheme clusters of `text` (all of it when it has
// no more), a cluster of more than 31 code points cut after its 31st (see below).
std::size_t graphemePrefixLength(std::string_view text, std::size_t clusters);

// How much of a request's text can be seen if no glyph is narrower than `advance` points, as
// a byte length of its beginning that ends at a grapheme cluster boundary: no more lines than
// the line limit allows (or, without one, than fit in the visible area's height), each at most
// as wide as the width (or, without one, the visible area's width) and so holding at most one
// cluster per `advance` points of it plus the one that ends it, and a few clusters more, so
// that what follows the last line still decides where it breaks and whether it is cut. The
// whole text when it is not longer than that, or when nothing bounds its lines or their width.
// A cluster of more than 31 code points (a letter under more than the 30 combining marks that
// Unicode's stream-safe text format allows) ends the beginning, cut after its 31st.
//
// Measurers hand their layout only such a beginning: what a one-line label shows costs the
// same whether the text is a word or two million bytes long.
std::size_t visibleTextLength(const TextLayoutRequest& request, double lineHeight, double advance);

// Measures, with `measureWhole`, only as much of the request's text as can be seen. It starts
// from the beginning that `visibleTextLength` gives for glyphs of `typicalAdvance` points, and
// while that beginning, measured, does not cover what can show (its last allowed line was not
// cut; without a limit, its lines end above the visible area's bottom; without a width, its line
// ends before the area's right edge), it takes one twice as long, down to the one for
// `narrowestAdvance`. So the layout is handed about what it shows, and never more than the
// narrowest glyphs could show. A text that was cut but whose beginning fits within its line
// limit ends with "…" all the same (characters without width, such as a long run of format
// controls, hold more than any estimate), so that a cut text always shows that it goes on.
MeasuredText measureVisibleText(
    const TextLayoutRequest& request, double lineHeight, double typicalAdvance,
    double narrowestAdvance,
    const std::function<MeasuredText(const TextLayoutRequest&)>& measureWhole);

class TextMeasurer {
public:
    TextMeasurer() = default;
    TextMeasurer(const TextMeasurer&) = delete;
    TextMeasurer& operator=(const TextMeasurer&) = delete;
    virtual ~TextMeasurer() = default;

    [[nodiscard]] virtual MeasuredText measure(const TextLayoutRequest& request) const = 0;
};

}  // namespace oru::platform::views
