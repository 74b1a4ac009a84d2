#pragma once

// Texts, and labels: a system image's glyph beside a title.

#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/Layouter.hpp"
#include "platform/views/View.hpp"

namespace oru::platform::views::detail {

// Text: wrapped to the proposed width (one line for none or infinity) by the measurer, never
// wider than its single line; with a line limit, cut with "…" by the measurer. With a
// limit of one line its line breaks and other control characters count as spaces
// (OneLineText.hpp; in what is measured and drawn alike). The proposed height is not
// consulted. Under `layout`, the measurer is told the widget's size, so that
// of a text far longer than can show it measures, and the node keeps, only the beginning
// that can be seen (`visibleTextLength`): enough to fill every line that the line limit or
// the widget's height allows, so a text runs past the widget's edges as it would whole.
LaidOutView lay(const Layouter& layouter, const TextNode& text, ProposedSize proposal,
                const Environment& environment);

// Label: its image and its title side by side, 4 points apart, centred vertically.
LaidOutView lay(const Layouter& layouter, const LabelNode& label, ProposedSize proposal,
                const Environment& environment);

}  // namespace oru::platform::views::detail
