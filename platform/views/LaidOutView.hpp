#pragma once

// A view tree after layout: every node with its frame in widget coordinates and what it draws.
// Renderers draw it front to back in child order after the node itself; the JSON dump prints it.

#include "platform/views/Color.hpp"
#include "platform/views/Font.hpp"
#include "platform/views/Geometry.hpp"
#include "platform/views/TextMeasurer.hpp"

#include <optional>
#include <string>
#include <vector>

namespace oru::platform::views {

enum class ShapeKind { rectangle, capsule };

struct LaidOutView {
    // The kind of node, as the dump names it: "VStack", "HStack", "Spacer", "Text", "Label",
    // "Image", "ProgressView", "GeometryReader", "Rectangle", "Capsule", "Frame", "Padding",
    // "Background", "Clip", "Widget"...
    std::string type;
    Rect frame;

    // Text nodes: what is drawn, how.
    std::optional<std::string> text;
    std::optional<Font> font;
    std::optional<int> lineLimit;
    LayoutDirection direction = LayoutDirection::leftToRight;
    // The language of the text, as a locale identifier; empty: the renderer's own.
    std::string language;
    // Its first line's baseline, down from the node's top.
    std::optional<double> firstBaseline;

    // Text colour for text nodes, fill colour for shapes.
    std::optional<Color> color;
    // Shapes: filled with `color`.
    std::optional<ShapeKind> shape;
    // Children are clipped to this shape of the node's frame.
    std::optional<ShapeKind> clip;

    std::optional<std::string> url;
    std::optional<std::string> accessibilityLabel;
    std::optional<std::string> accessibilityValue;

    std::vector<LaidOutView> children;
};

// The baseline of the first text in the node (itself, or its first descendant with text in
// drawing order), down from the node's top; none without text.
[[nodiscard]] std::optional<double> firstBaselineOf(const LaidOutView& node);

// The tree as JSON: every node with "type", "frame" {x, y, width, height} and "children", and
// where they apply "text", "font", "color" ("#RRGGBB"), "lineLimit", "url",
// "accessibilityLabel" and "accessibilityValue". Also: texts' "direction" ("leftToRight" or
// "rightToLeft"), "opacity" for a colour that is not opaque, "shape" and "clip" ("rectangle" or
// "capsule"). A font is {"style" (for a text style), "size", "weight", "design",
// "monospacedDigit"}. Keys in that order; children in drawing order.
std::string dumpJson(const LaidOutView& root);

// What the tree says, in reading order (the drawing order, a node before its children): each
// text, and for a node with an accessibility label, that label and its value ("label, value"),
// which speak for the node's whole content. Images are decoration and say nothing. A row of
// texts side by side (a horizontal stack of texts alone, such as a provider and its plan) is
// said as one text, its parts a space apart. Empty texts are left out.
std::vector<std::string> spokenTexts(const LaidOutView& root);

}  // namespace oru::platform::views
