#pragma once

// Shapes, and geometry readers: the views that take the whole proposal they are given.

#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/Layouter.hpp"
#include "platform/views/View.hpp"

namespace oru::platform::views::detail {

// GeometryReader: the whole proposal (10 points for a dimension proposed none). Its content
// is made for that size, proposed it, and placed at the top leading corner.
LaidOutView lay(const Layouter& layouter, const GeometryReaderNode& reader, ProposedSize proposal,
                const Environment& environment);

// Rectangle, Capsule: the whole proposal (10 points for a dimension proposed none).
LaidOutView lay(const Layouter&, const ShapeNode& shape, ProposedSize proposal,
                const Environment& environment);

}  // namespace oru::platform::views::detail
