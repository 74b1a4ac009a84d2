#pragma once

// Frames, of fixed or of flexible lengths, and padding: the modifiers that answer a size of their
// own around their content.

#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/Layouter.hpp"
#include "platform/views/View.hpp"

namespace oru::platform::views::detail {

// Fixed frame: proposes its fixed lengths and the proposal's other lengths to its content,
// answers its fixed lengths and the content's other lengths, and places the content inside
// by its alignment.
LaidOutView lay(const Layouter& layouter, const FixedFrameNode& frame, ProposedSize proposal,
                const Environment& environment);

// Flexible frame: a dimension proposed none takes the ideal length when there is one. The
// content is proposed that, clamped between the minimum and the maximum. The frame answers
// the proposal clamped between the minimum and the maximum, where a missing bound is the
// content's answer (so with only an infinite maximum it answers the whole proposal, and
// never less than its content); proposed none, the content's answer clamped the same way.
// The content is placed inside by the frame's alignment.
LaidOutView lay(const Layouter& layouter, const FlexibleFrameNode& frame, ProposedSize proposal,
                const Environment& environment);

// Padding: proposes the proposal less the insets (not below zero), answers the content's
// answer plus the insets, and places the content inside them.
LaidOutView lay(const Layouter& layouter, const PaddingNode& padding, ProposedSize proposal,
                const Environment& environment);

}  // namespace oru::platform::views::detail
