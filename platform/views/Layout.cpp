#include "platform/views/Layout.hpp"

#include "platform/views/ChildPlacement.hpp"
#include "platform/views/Layouter.hpp"
#include "platform/views/PassMeasurements.hpp"

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace oru::platform::views {
namespace {

// The first container background from the root down: modifiers before their content, stack
// children in order. Content that readers and styles make during layout is not searched.
std::optional<Color> containerBackgroundOf(const View& view) {
    return std::visit(
        [](const auto& element) -> std::optional<Color> {
            using Element = std::decay_t<decltype(element)>;
            if constexpr (std::is_same_v<Element, ContainerBackgroundNode>) {
                return element.color;
            } else if constexpr (std::is_same_v<Element, StackNode> ||
                                 std::is_same_v<Element, GroupNode>) {
                for (const View& child : element.children) {
                    if (auto color = containerBackgroundOf(child)) return color;
                }
                return std::nullopt;
            } else if constexpr (requires { element.content.node(); }) {
                return containerBackgroundOf(element.content);
            } else {
                return std::nullopt;
            }
        },
        view.node().element);
}

const std::string* firstURL(const LaidOutView& node) {
    if (node.url) return &*node.url;
    for (const LaidOutView& child : node.children) {
        if (const std::string* url = firstURL(child)) return url;
    }
    return nullptr;
}

}  // namespace

LaidOutView layout(const View& root, Size widgetSize, const TextMeasurer& measurer,
                   Environment initial) {
    LaidOutView widget{.type = "Widget"};
    widget.frame.size = widgetSize;
    if (const auto color = containerBackgroundOf(root)) {
        LaidOutView fill{.type = "Rectangle"};
        fill.frame.size = widgetSize;
        fill.shape = ShapeKind::rectangle;
        fill.color = *color;
        widget.children.push_back(std::move(fill));
    }
    detail::PassMeasurements measurements(measurer);
    LaidOutView content = detail::Layouter(measurements, widgetSize)(
        root, ProposedSize{widgetSize.width, widgetSize.height}, initial);
    // Content smaller than the widget stands in its middle on that axis, as a parent places a
    // child by centre alignment; content that takes the whole widget stays where it is.
    detail::align(content, widgetSize, Alignment::center(), initial.layoutDirection);
    if (const std::string* url = firstURL(content)) widget.url = *url;
    widget.children.push_back(std::move(content));
    return widget;
}

LaidOutView layoutView(const View& view, ProposedSize proposal, const TextMeasurer& measurer,
                       const Environment& environment) {
    detail::PassMeasurements measurements(measurer);
    return detail::Layouter(measurements, std::nullopt)(view, proposal, environment);
}

}  // namespace oru::platform::views
