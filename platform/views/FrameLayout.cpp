/*
 * Lays out frames and padding in the same three steps: derive a proposal for the content, let the
 * layouter lay the content out, then compute the node's own size from the answer and move the
 * content inside it. The helpers work on one dimension at a time, and a missing proposal stays
 * missing until the content has answered.
 */
#include "platform/views/FrameLayout.hpp"

#include "platform/views/ChildPlacement.hpp"

#include <algorithm>
#include <optional>
#include <utility>

namespace oru::platform::views::detail {
namespace {

// The minimum is applied last, so it wins over a smaller maximum: 50 with minimum 80 and maximum
// 60 becomes 60, then 80.
std::optional<double> clampedProposal(std::optional<double> proposed, std::optional<double> min,
                                      std::optional<double> max) {
    if (!proposed) return std::nullopt;
    double length = *proposed;
    if (max) length = std::min(length, *max);
    if (min) length = std::max(length, *min);
    return length;
}

// A flexible frame's length along one dimension, for the content's answer `content`.
double flexibleLength(std::optional<double> proposed, std::optional<double> min,
                      std::optional<double> max, double content) {
    if (!min && !max) return content;
    // With only a minimum of 50 and content of 80, the bounds are 50 and 80: a proposal of 200
    // gives 80, one of 60 gives 60. With only a maximum of 100 and content of 30, they are 30 and
    // 100: a proposal of 10 gives 30.
    const double upper = max ? *max : std::max(content, min.value_or(content));
    const double lower = min ? *min : std::min(content, upper);
    return std::max(lower, std::min(proposed.value_or(content), upper));
}

// 10 less 16 gives 0, as a negative length must not be proposed.
std::optional<double> shrunk(std::optional<double> proposed, double by) {
    if (!proposed) return std::nullopt;
    return std::max(0.0, *proposed - by);
}

}  // namespace

LaidOutView lay(const Layouter& layouter, const FixedFrameNode& frame, ProposedSize proposal,
                const Environment& environment) {
    LaidOutView content = layouter(frame.content,
                                   ProposedSize{frame.width ? frame.width : proposal.width,
                                                frame.height ? frame.height : proposal.height},
                                   environment);
    // The size has to be read before `content` is moved from below.
    const Size size{frame.width.value_or(content.frame.size.width),
                    frame.height.value_or(content.frame.size.height)};
    return holding("Frame", size, std::move(content), frame.alignment, environment.layoutDirection);
}

LaidOutView lay(const Layouter& layouter, const FlexibleFrameNode& frame, ProposedSize proposal,
                const Environment& environment) {
    const FlexibleFrame& bounds = frame.bounds;
    // The ideal length then counts as if it had been proposed, for the frame's answer too: ideal
    // 120, maximum 200 and content of 50 answer 120.
    const std::optional<double> width = proposal.width ? proposal.width : bounds.idealWidth;
    const std::optional<double> height = proposal.height ? proposal.height : bounds.idealHeight;
    LaidOutView content =
        layouter(frame.content,
                 ProposedSize{clampedProposal(width, bounds.minWidth, bounds.maxWidth),
                              clampedProposal(height, bounds.minHeight, bounds.maxHeight)},
                 environment);
    const Size size{
        flexibleLength(width, bounds.minWidth, bounds.maxWidth, content.frame.size.width),
        flexibleLength(height, bounds.minHeight, bounds.maxHeight, content.frame.size.height)};
    return holding("Frame", size, std::move(content), bounds.alignment,
                   environment.layoutDirection);
}

LaidOutView lay(const Layouter& layouter, const PaddingNode& padding, ProposedSize proposal,
                const Environment& environment) {
    const EdgeInsets& insets = padding.insets;
    LaidOutView content =
        layouter(padding.content,
                 ProposedSize{shrunk(proposal.width, insets.leading + insets.trailing),
                              shrunk(proposal.height, insets.top + insets.bottom)},
                 environment);
    LaidOutView node{.type = "Padding"};
    // The sum uses the content's answer, not the proposal: offered 100 with insets of 8 and 8, the
    // content is proposed 84; if it answers 90, the padding answers 106.
    node.frame.size = Size{content.frame.size.width + insets.leading + insets.trailing,
                           content.frame.size.height + insets.top + insets.bottom};
    const bool rightToLeft = environment.layoutDirection == LayoutDirection::rightToLeft;
    // Offsets count from the left edge, which is the trailing side right to left: with leading 10
    // and trailing 4 the content then moves by 4, leaving 10 on its right.
    moveBy(content, rightToLeft ? insets.trailing : insets.leading, insets.top);
    node.children.push_back(std::move(content));
    return node;
}

}  // namespace oru::platform::views::detail
