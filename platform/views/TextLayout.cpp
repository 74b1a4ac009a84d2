/*
 * Turns a text node into a measured leaf, and a label into a row of two texts. A text's content is
 * resolved through the environment, flattened when only one line is allowed, and measured through
 * the layouter; the result and the environment's style are then copied into the node. A one-line
 * text that the measurer had to cut is measured again with its shortenable part trimmed. A label
 * measures nothing itself: it becomes a horizontal stack and goes to the stack layout.
 */
#include "platform/views/TextLayout.hpp"

#include "platform/foundation/OneLineText.hpp"
#include "platform/views/PassMeasurements.hpp"
#include "platform/views/StackLayout.hpp"
#include "platform/views/TextShortening.hpp"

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
    // An unknown name is no error: it gives an empty string, and the label's row still has its
    // first child.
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
    // A request without a width means one line at natural width, so infinity is turned into that.
    // A negative proposal such as -5 becomes 0 below.
    if (width && std::isinf(*width)) width.reset();
    if (width) width = std::max(0.0, *width);
    // An image drops the limit, which also keeps oneLine false, so its glyph is neither flattened
    // nor shortened.
    const std::optional<int> lineLimit = text.isImage ? std::nullopt : environment.lineLimit;
    const bool oneLine = lineLimit && *lineLimit <= 1;
    // Byte offsets into content. A range that is reversed or ends past the text is ignored, and
    // the whole text may then be shortened.
    TextRange part{0, content.size()};
    if (text.shortenable && text.shortenable->end <= content.size() &&
        text.shortenable->begin <= text.shortenable->end) {
        part = *text.shortenable;
    }
    // A text of one line shows its line breaks, and any other control character, as
    // spaces, so it stays one line high.
    if (oneLine) {
        // Flattening may change byte counts, so the three pieces are converted apart and the part
        // is rebuilt from their new lengths: 5 bytes before and 7 inside give 5 to 12.
        const std::string before = oneLineText(std::string_view(content).substr(0, part.begin));
        const std::string inside =
            oneLineText(std::string_view(content).substr(part.begin, part.size()));
        content = before + inside + oneLineText(std::string_view(content).substr(part.end));
        part = TextRange{before.size(), before.size() + inside.size()};
    }

    TextLayoutRequest request{std::move(content),
                              font,
                              width,
                              lineLimit,
                              environment.layoutDirection,
                              layouter.visibleArea(),
                              environment.locale.identifier};
    MeasuredText measured = layouter.measurements().measure(request);
    // A line too short for the text loses the end of its shortenable part, not of the line.
    // Most texts fit: only one the measurer had to cut is measured again, shortened.
    if (oneLine && width && !text.isImage && measured.shown != request.text) {
        // The width is cleared so that a candidate reports its natural width; measured at the real
        // width it could come back already cut and seem to fit.
        const auto widthOf = [&](std::string_view candidate) {
            TextLayoutRequest line = request;
            line.text = std::string(candidate);
            line.width.reset();
            return layouter.measurements().measure(line).size.width;
        };
        // No result means that not even the ellipsis fits in place of the part; the measurer's own
        // cut from the first measurement then stands.
        if (auto shortened = shortenedToFit(request.text, part, *width, widthOf)) {
            request.text = std::move(*shortened);
            measured = layouter.measurements().measure(request);
        }
    }

    LaidOutView node{.type = text.isImage ? "Image" : "Text"};
    node.frame.size = measured.size;
    node.text = std::move(measured.shown);
    node.firstBaseline = measured.firstBaseline;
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
    // Replaces the type that the stack layout gave the row.
    node.type = "Label";
    return node;
}

}  // namespace oru::platform::views::detail
