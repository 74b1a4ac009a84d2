#pragma once

// Progress views: laid out as the view that their style makes, or as the default bar.

#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/Layouter.hpp"
#include "platform/views/View.hpp"

namespace oru::platform::views::detail {

// ProgressView: what the view of its style answers, laid out with the same proposal.
LaidOutView lay(const Layouter& layouter, const ProgressNode& progress, ProposedSize proposal,
                const Environment& environment);

}  // namespace oru::platform::views::detail
