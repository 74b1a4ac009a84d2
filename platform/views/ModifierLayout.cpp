/*
 * Lays out modifiers by laying out their content first and taking over its size. Background and
 * clip then wrap the content in a node of their own, while the others return the content's node
 * itself, with or without a mark on it.
 */
#include "platform/views/ModifierLayout.hpp"

#include "platform/views/ChildPlacement.hpp"

#include <utility>

namespace oru::platform::views::detail {

LaidOutView lay(const Layouter& layouter, const EnvironmentNode& modifier, ProposedSize proposal,
                const Environment& environment) {
    // The changed environment is passed down to the content alone; the caller's stays as it was
    // for the siblings.
    return layouter(modifier.content, proposal, modifier.changes.appliedTo(environment));
}

LaidOutView lay(const Layouter& layouter, const BackgroundNode& background, ProposedSize proposal,
                const Environment& environment) {
    LaidOutView content = layouter(background.content, proposal, environment);
    const Size size = content.frame.size;
    // The content must be laid out first, because its size is the background's proposal. A
    // background may answer another size, which changes neither the node's size nor the content's
    // place.
    LaidOutView behind =
        layouter(background.background, ProposedSize{size.width, size.height}, environment);
    align(behind, size, Alignment::center(), environment.layoutDirection);
    LaidOutView node{.type = "Background"};
    node.frame.size = size;
    // Children are drawn in order, so the background has to come before the content to end up
    // behind it.
    node.children.push_back(std::move(behind));
    node.children.push_back(std::move(content));
    return node;
}

LaidOutView lay(const Layouter& layouter, const ClipNode& clip, ProposedSize proposal,
                const Environment& environment) {
    LaidOutView content = layouter(clip.content, proposal, environment);
    LaidOutView node{.type = "Clip"};
    node.frame.size = content.frame.size;
    node.clip = clip.shape;
    node.children.push_back(std::move(content));
    return node;
}

// The colour plays no part here: `layout` searches the view tree for it and fills the widget
// itself.
LaidOutView lay(const Layouter& layouter, const ContainerBackgroundNode& modifier,
                ProposedSize proposal, const Environment& environment) {
    return layouter(modifier.content, proposal, environment);
}

LaidOutView lay(const Layouter& layouter, const WidgetURLNode& modifier, ProposedSize proposal,
                const Environment& environment) {
    LaidOutView node = layouter(modifier.content, proposal, environment);
    // Set after the content is laid out, so with two URL modifiers around one view the outer URL
    // wins.
    node.url = modifier.url;
    return node;
}

LaidOutView lay(const Layouter& layouter, const AccessibilityNode& modifier, ProposedSize proposal,
                const Environment& environment) {
    LaidOutView node = layouter(modifier.content, proposal, environment);
    // Only what this modifier sets is overwritten: an outer one with just a value keeps the inner
    // label.
    if (modifier.label) node.accessibilityLabel = modifier.label;
    if (modifier.value) node.accessibilityValue = modifier.value;
    return node;
}

}  // namespace oru::platform::views::detail
