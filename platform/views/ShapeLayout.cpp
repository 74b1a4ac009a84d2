/*
 * Lays out the views that take their size from the proposal alone. A shape becomes a leaf, while a
 * reader first settles its size, then has its content made for it.
 */
#include "platform/views/ShapeLayout.hpp"

#include "platform/views/ChildPlacement.hpp"

#include <utility>

namespace oru::platform::views::detail {
namespace {

// What shapes and readers answer for a dimension proposed none.
constexpr double shapeIdealLength = 10;

}  // namespace

LaidOutView lay(const Layouter& layouter, const GeometryReaderNode& reader, ProposedSize proposal,
                const Environment& environment) {
    // Only a missing dimension is replaced; zero and infinity pass through, which is how a stack
    // finds these views fully flexible. No width and a height of 40 give 10 by 40.
    const Size size{proposal.width.value_or(shapeIdealLength),
                    proposal.height.value_or(shapeIdealLength)};
    LaidOutView content =
        layouter(reader.content(size), ProposedSize{size.width, size.height}, environment);
    return holding("GeometryReader", size, std::move(content), Alignment::topLeading(),
                   environment.layoutDirection);
}

LaidOutView lay(const Layouter&, const ShapeNode& shape, ProposedSize proposal,
                const Environment& environment) {
    LaidOutView node{.type = shape.kind == ShapeKind::capsule ? "Capsule" : "Rectangle"};
    node.frame.size =
        Size{proposal.width.value_or(shapeIdealLength), proposal.height.value_or(shapeIdealLength)};
    node.shape = shape.kind;
    // A shape without a fill of its own takes the foreground colour of its surroundings.
    node.color = shape.fill.value_or(environment.foreground);
    return node;
}

}  // namespace oru::platform::views::detail
