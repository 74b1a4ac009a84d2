#pragma once

// Reading a laid-out view tree the way a person reads the widget: its texts in order, and the
// nodes of a kind. The marks that isolate values in a text (U+2066 to U+2069) show as nothing
// and are left out of what is read; tests of the isolation read `LaidOutView::text` itself.

#include "platform/foundation/IsolatedText.hpp"
#include "platform/views/LaidOutView.hpp"

#include <functional>
#include <string>
#include <vector>

namespace oru::testing {

// Every node in drawing order (a node before its children).
inline void visit(const platform::views::LaidOutView& node,
                  const std::function<void(const platform::views::LaidOutView&)>& action) {
    action(node);
    for (const auto& child : node.children) visit(child, action);
}

inline std::vector<const platform::views::LaidOutView*> nodesOfType(
    const platform::views::LaidOutView& root, std::string_view type) {
    std::vector<const platform::views::LaidOutView*> found;
    visit(root, [&](const platform::views::LaidOutView& node) {
        if (node.type == type) found.push_back(&node);
    });
    return found;
}

// The texts of the tree's text nodes, in order.
inline std::vector<std::string> textsOf(const platform::views::LaidOutView& root) {
    std::vector<std::string> texts;
    visit(root, [&](const platform::views::LaidOutView& node) {
        if (node.type == "Text" && node.text)
            texts.push_back(platform::withoutIsolates(*node.text));
    });
    return texts;
}

// The text node showing exactly `text`, or null.
inline const platform::views::LaidOutView* textNode(const platform::views::LaidOutView& root,
                                                    std::string_view text) {
    const platform::views::LaidOutView* found = nullptr;
    visit(root, [&](const platform::views::LaidOutView& node) {
        if (!found && node.type == "Text" && node.text &&
            platform::withoutIsolates(*node.text) == text) {
            found = &node;
        }
    });
    return found;
}

}  // namespace oru::testing
