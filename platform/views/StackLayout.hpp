#pragma once

// Stacks, and the spacers and groups that stand in them.

#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/Layouter.hpp"
#include "platform/views/View.hpp"

namespace oru::platform::views::detail {

// Stacks (VStack along y, HStack along x), in three steps: measure the children's
// flexibility, share the length out among them, place them. Proposed no length (or
// infinity) along the axis, every child is proposed just that, and nothing is shared out.
LaidOutView lay(const Layouter& layouter, const StackNode& stack, ProposedSize proposal,
                const Environment& environment);

// A spacer outside a stack takes the proposal.
LaidOutView lay(const Layouter&, const SpacerNode&, ProposedSize proposal, const Environment&);

// A group on its own lays out like a vertical stack.
LaidOutView lay(const Layouter& layouter, const GroupNode& group, ProposedSize proposal,
                const Environment& environment);

}  // namespace oru::platform::views::detail
