#include "platform/views/StackLayout.hpp"

#include "platform/views/ChildPlacement.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace oru::platform::views::detail {
namespace {

// The views that stand in a stack for these children: the children of a Group (or ForEach,
// which makes one) count as children of the stack.
void flattenInto(const std::vector<View>& children, std::vector<View>& flat) {
    for (const View& child : children) {
        if (const auto* group = std::get_if<GroupNode>(&child.node().element)) {
            flattenInto(group->children, flat);
        } else {
            flat.push_back(child);
        }
    }
}

// A stack's axis: its children share out the length along it and stand side by side across it.
struct StackAxis {
    bool horizontal = false;

    [[nodiscard]] double along(Size size) const { return horizontal ? size.width : size.height; }
    [[nodiscard]] double across(Size size) const { return horizontal ? size.height : size.width; }
    [[nodiscard]] std::optional<double> along(ProposedSize size) const {
        return horizontal ? size.width : size.height;
    }
    // The size `length` long along the axis and `thickness` across it.
    [[nodiscard]] Size size(double length, double thickness) const {
        return horizontal ? Size{length, thickness} : Size{thickness, length};
    }
    // `length` along the axis; across it, the stack's own proposal.
    [[nodiscard]] ProposedSize proposing(std::optional<double> length,
                                         ProposedSize stackProposal) const {
        return horizontal ? ProposedSize{length, stackProposal.height}
                          : ProposedSize{stackProposal.width, length};
    }
};

// The spacing (default 8) goes between adjacent children only.
double totalSpacing(std::size_t count, double spacing) {
    return count > 1 ? spacing * static_cast<double>(count - 1) : 0;
}

// Measuring flexibility. A child's flexibility is its answer to infinity less its answer to
// zero along the axis: how far it can grow. A child that answers infinity to both counts as
// the most flexible. `layChild(index, length)` lays out child `index` proposed `length` along
// the axis.
std::vector<double> flexibilities(std::size_t count, StackAxis axis, const auto& layChild) {
    std::vector<double> flexibility(count);
    for (std::size_t index = 0; index < count; ++index) {
        const double longest = axis.along(layChild(index, infinity).frame.size);
        const double shortest = axis.along(layChild(index, 0.0).frame.size);
        const double difference = longest - shortest;
        flexibility[index] = std::isnan(difference) ? infinity : difference;
    }
    return flexibility;
}

// Sharing the length out. `length` is the proposed length less the spacing. Children are
// visited from the least flexible to the most (written order among equals); each is proposed
// what remains divided by the number of children not yet visited (never less than zero), and
// its answer is taken off what remains. So the rigid children take what they need first and
// the flexible ones split the rest. The children come back laid out, in written order.
std::vector<LaidOutView> shareOut(double length, const std::vector<double>& flexibility,
                                  StackAxis axis, const auto& layChild) {
    const std::size_t count = flexibility.size();
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return flexibility[a] < flexibility[b]; });
    std::vector<LaidOutView> laidOut(count);
    double remaining = length;
    for (std::size_t visited = 0; visited < count; ++visited) {
        const std::size_t index = order[visited];
        const double share = std::max(0.0, remaining / static_cast<double>(count - visited));
        laidOut[index] = layChild(index, share);
        remaining -= axis.along(laidOut[index].frame.size);
    }
    return laidOut;
}

// Placing the children. The stack answers the sum of its children's lengths plus the spacing,
// and across the axis its thickest child. The children go in written order, `spacing` apart,
// aligned across the axis by the stack's alignment; right to left, a horizontal stack runs
// from the right edge.
LaidOutView placeInStack(std::vector<LaidOutView> children, const StackNode& stack, StackAxis axis,
                         double spacing, LayoutDirection direction) {
    double total = totalSpacing(children.size(), spacing);
    double thickness = 0;
    for (const LaidOutView& child : children) {
        total += axis.along(child.frame.size);
        thickness = std::max(thickness, axis.across(child.frame.size));
    }
    // On one baseline: each child as far down as the deepest baseline asks.
    const bool onBaseline =
        axis.horizontal && stack.verticalAlignment == VerticalAlignment::firstTextBaseline;
    std::vector<double> tops(children.size(), 0);
    if (onBaseline) {
        // Each child's baseline, down from its top (its bottom edge without text), found once.
        std::vector<double> baselines;
        baselines.reserve(children.size());
        for (const LaidOutView& child : children) {
            baselines.push_back(firstBaselineOf(child).value_or(child.frame.size.height));
        }
        double deepest = 0;
        for (const double baseline : baselines) deepest = std::max(deepest, baseline);
        thickness = 0;
        for (std::size_t index = 0; index < children.size(); ++index) {
            tops[index] = deepest - baselines[index];
            thickness = std::max(thickness, tops[index] + children[index].frame.size.height);
        }
    }

    LaidOutView node{.type = axis.horizontal ? "HStack" : "VStack"};
    node.frame.size = axis.size(total, thickness);
    const bool rightToLeft = direction == LayoutDirection::rightToLeft;
    double position = 0;
    for (std::size_t index = 0; index < children.size(); ++index) {
        LaidOutView& child = children[index];
        const Size size = child.frame.size;
        if (axis.horizontal) {
            const double x = rightToLeft ? total - position - size.width : position;
            moveBy(child, x,
                   onBaseline ? tops[index]
                              : verticalOffset(thickness, size.height, stack.verticalAlignment));
        } else {
            moveBy(child,
                   horizontalOffset(thickness, size.width, stack.horizontalAlignment, direction),
                   position);
        }
        position += axis.along(size) + spacing;
    }
    node.children = std::move(children);
    return node;
}

// A child of a stack proposed `length` along the axis. A spacer takes its minimum length
// (default 8) or the proposed length when longer, along the axis, and zero across it, so
// that spacers share the free length equally. Any other child is proposed the length along
// the axis and the stack's own proposal across it.
LaidOutView layInStack(const Layouter& layouter, const View& child, StackAxis axis,
                       std::optional<double> length, ProposedSize stackProposal,
                       const Environment& environment) {
    if (const auto* spacer = std::get_if<SpacerNode>(&child.node().element)) {
        const double minimum = spacer->minLength.value_or(defaultSpacerMinLength);
        const double chosen = std::max(minimum, length.value_or(minimum));
        LaidOutView node{.type = "Spacer"};
        node.frame.size = axis.size(chosen, 0);
        return node;
    }
    return layouter(child, axis.proposing(length, stackProposal), environment);
}

}  // namespace

LaidOutView lay(const Layouter& layouter, const StackNode& stack, ProposedSize proposal,
                const Environment& environment) {
    std::vector<View> children;
    flattenInto(stack.children, children);
    const StackAxis axis{.horizontal = stack.axis == Axis::horizontal};
    const auto layChild = [&](std::size_t index, std::optional<double> length) {
        return layInStack(layouter, children[index], axis, length, proposal, environment);
    };
    const double spacing = stack.spacing.value_or(defaultStackSpacing);
    const std::optional<double> length = axis.along(proposal);

    std::vector<LaidOutView> laidOut;
    if (!length || std::isinf(*length)) {
        laidOut.reserve(children.size());
        for (std::size_t index = 0; index < children.size(); ++index) {
            laidOut.push_back(layChild(index, length));
        }
    } else {
        laidOut = shareOut(*length - totalSpacing(children.size(), spacing),
                           flexibilities(children.size(), axis, layChild), axis, layChild);
    }
    return placeInStack(std::move(laidOut), stack, axis, spacing, environment.layoutDirection);
}

LaidOutView lay(const Layouter&, const SpacerNode&, ProposedSize proposal, const Environment&) {
    LaidOutView node{.type = "Spacer"};
    node.frame.size = Size{proposal.width.value_or(0), proposal.height.value_or(0)};
    return node;
}

LaidOutView lay(const Layouter& layouter, const GroupNode& group, ProposedSize proposal,
                const Environment& environment) {
    return lay(layouter, StackNode{.children = group.children}, proposal, environment);
}

}  // namespace oru::platform::views::detail
