#include "platform/views/TextLayout.hpp"

#include "platform/foundation/OneLineText.hpp"
#include "platform/views/PassMeasurements.hpp"
#include "platform/views/StackLayout.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace oru::platform::views::detail {
namespace {

constexpr double labelSpacing = 4;

// The glyphs that stand for the system images we know, drawn in the label's font.
std::string glyphOfSystemImage(std::string_view name) {
    if (name == "command") return "\u2318";
    return {};
}

View viewOf(Node node) {
    return View(std::make_shared<const Node>(std::move(node)));
}

}  // namespace

LaidOutView lay(const Layouter& layouter, const TextNode& text, ProposedSize proposal,
                const Environment& environment) {
    std::string content;
    if (const auto* verbatim = std::get_if<std::string>(&text.content)) {
        content = *verbatim;
    } else {
        const std::string& key = std::get<LocalizedStringKey>(text.content).key;
        content = environment.bundle ? environment.bundle->localizedString(key) : key;
    }
    const Font font =
        environment.monospacedDigit ? environment.font.withMonospacedDigit() : environment.font;
    std::optional<double> width = proposal.width;
    if (width && std::isinf(*width)) width.reset();
    if (width) width = std::max(0.0, *width);
    const std::optional<int> lineLimit = text.isImage ? std::nullopt : environment.lineLimit;
    // A text of one line shows its line breaks, and any other control character, as
    // spaces, so it stays one line high.
    if (lineLimit && *lineLimit <= 1) content = oneLineText(content);

    MeasuredText measured = layouter.measurements().measure(
        TextLayoutRequest{std::move(content), font, width, lineLimit, environment.layoutDirection,
                          layouter.visibleArea(), environment.locale.identifier});

    LaidOutView node{.type = text.isImage ? "Image" : "Text"};
    node.frame.size = measured.size;
    node.text = std::move(measured.shown);
    node.font = font;
    node.lineLimit = lineLimit;
    node.direction = environment.layoutDirection;
    node.language = environment.locale.identifier;
    node.color = environment.foreground;
    return node;
}

LaidOutView lay(const Layouter& layouter, const LabelNode& label, ProposedSize proposal,
                const Environment& environment) {
    const StackNode row{
        .axis = Axis::horizontal,
        .verticalAlignment = VerticalAlignment::center,
        .spacing = labelSpacing,
        .children = {viewOf(Node{TextNode{glyphOfSystemImage(label.systemImage), true}}),
                     Text(label.title)},
    };
    LaidOutView node = lay(layouter, row, proposal, environment);
    node.type = "Label";
    return node;
}

}  // namespace oru::platform::views::detail
