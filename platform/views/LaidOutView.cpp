/*
 * Answers three questions about a finished tree, each by a recursive walk in child order that
 * leaves the tree unchanged: where its first text baseline lies, what it looks like as JSON, and
 * what it says aloud. For the dump, `nodeObject` builds one object per node and calls itself for
 * the children, with the `nameOf` overloads, `number` and `fontObject` turning fields into values.
 * For speech, `collectSpoken` appends to a list that `spokenTexts` owns, and asks `isSingleLine`
 * whether a row may be joined into one text. Nothing is kept between calls.
 */
#include "platform/views/LaidOutView.hpp"

#include <algorithm>

#include <boost/json.hpp>

#include <cmath>
#include <cstdint>
#include <string_view>

namespace oru::platform::views {

std::optional<double> firstBaselineOf(const LaidOutView& node) {
    if (node.firstBaseline) return node.firstBaseline;
    for (const LaidOutView& child : node.children) {
        if (const auto baseline = firstBaselineOf(child)) {
            // Both frames share one coordinate space, so the difference of their tops moves the
            // baseline from the child's terms into this node's. A child at y 30 in a node at y 20,
            // with its baseline 12 down, gives 22. Every level of the recursion does the same, so
            // the caller gets a distance from its own node's top.
            return child.frame.origin.y - node.frame.origin.y + *baseline;
        }
    }
    return std::nullopt;
}
namespace {

std::string_view nameOf(TextStyle style) {
    switch (style) {
        case TextStyle::largeTitle: return "largeTitle";
        case TextStyle::title: return "title";
        case TextStyle::title2: return "title2";
        case TextStyle::title3: return "title3";
        case TextStyle::headline: return "headline";
        case TextStyle::body: return "body";
        case TextStyle::callout: return "callout";
        case TextStyle::subheadline: return "subheadline";
        case TextStyle::footnote: return "footnote";
        case TextStyle::caption: return "caption";
        case TextStyle::caption2: return "caption2";
    }
    // Reached only by a value that matches no case. The names are string literals, so the returned
    // views stay valid.
    return "body";
}

std::string_view nameOf(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return "regular";
        case FontWeight::medium: return "medium";
        case FontWeight::semibold: return "semibold";
        case FontWeight::bold: return "bold";
    }
    return "regular";
}

std::string_view nameOf(FontDesign design) {
    switch (design) {
        case FontDesign::standard: return "standard";
        case FontDesign::rounded: return "rounded";
    }
    return "standard";
}

std::string_view nameOf(ShapeKind shape) {
    return shape == ShapeKind::capsule ? "capsule" : "rectangle";
}

// Whole numbers are written as integers, which keeps the common case readable ("12" rather
// than "1.2E1"); others as doubles.
boost::json::value number(double value) {
    constexpr double limit = 9007199254740992.0;  // 2^53: every whole double below is exact
    // NaN is unequal to itself and infinity is not below the limit, so neither reaches the cast,
    // which is undefined for them. 12.0 becomes 12, while 12.5 stays a double.
    if (std::trunc(value) == value && std::fabs(value) < limit) {
        return static_cast<std::int64_t>(value);
    }
    return value;
}

boost::json::object fontObject(const Font& font) {
    boost::json::object object;
    if (font.style) object["style"] = nameOf(*font.style);
    object["size"] = number(font.size);
    object["weight"] = nameOf(font.weight);
    object["design"] = nameOf(font.design);
    object["monospacedDigit"] = font.monospacedDigit;
    return object;
}

// Boost.JSON objects keep insertion order, so the order of these assignments is the key order of
// the dump. An absent optional field leaves its key out rather than writing null.
boost::json::object nodeObject(const LaidOutView& node) {
    boost::json::object object;
    object["type"] = node.type;
    object["frame"] = boost::json::object{{"x", number(node.frame.origin.x)},
                                          {"y", number(node.frame.origin.y)},
                                          {"width", number(node.frame.size.width)},
                                          {"height", number(node.frame.size.height)}};
    if (node.text) {
        object["text"] = *node.text;
        object["direction"] =
            node.direction == LayoutDirection::rightToLeft ? "rightToLeft" : "leftToRight";
    }
    if (node.font) object["font"] = fontObject(*node.font);
    if (node.lineLimit) object["lineLimit"] = *node.lineLimit;
    if (node.color) {
        object["color"] = node.color->hex();
        // Written only when it differs from 1, so a colour without an "opacity" key is opaque.
        if (node.color->opacity != 1) object["opacity"] = number(node.color->opacity);
    }
    if (node.shape) object["shape"] = nameOf(*node.shape);
    if (node.clip) object["clip"] = nameOf(*node.clip);
    if (node.url) object["url"] = *node.url;
    if (node.accessibilityLabel) object["accessibilityLabel"] = *node.accessibilityLabel;
    if (node.accessibilityValue) object["accessibilityValue"] = *node.accessibilityValue;
    boost::json::array children;
    children.reserve(node.children.size());
    for (const LaidOutView& child : node.children) children.emplace_back(nodeObject(child));
    // Set even when there are no children: a leaf has an empty array.
    object["children"] = std::move(children);
    return object;
}

}  // namespace

std::string dumpJson(const LaidOutView& root) {
    return boost::json::serialize(nodeObject(root));
}

namespace {

// Whether a node shows one line of text at most: a text, an image, a spacer, a label, or a
// wrapper (frame, padding) of one such node.
bool isSingleLine(const LaidOutView& node) {
    if (node.text || node.type == "Image" || node.type == "Label" || node.type == "Spacer") {
        return true;
    }
    // A node with no children or several is not a single line, and neither is a wrapper with its
    // own accessibility label. The label is tested only here, so a labelled text still counts
    // through the test above.
    return node.children.size() == 1 && !node.accessibilityLabel &&
           isSingleLine(node.children.front());
}

void collectSpoken(const LaidOutView& node, std::vector<std::string>& texts) {
    // The label is looked at before anything else, so a labelled image does speak. The return is
    // taken even when nothing was added: an empty label without a value silences the whole
    // subtree.
    if (node.accessibilityLabel) {
        std::string spoken = *node.accessibilityLabel;
        if (node.accessibilityValue && !node.accessibilityValue->empty()) {
            // "Usage" with the value "40%" becomes "Usage, 40%"; an empty label leaves just "40%".
            spoken += (spoken.empty() ? "" : ", ") + *node.accessibilityValue;
        }
        if (!spoken.empty()) texts.push_back(std::move(spoken));
        return;
    }
    if (node.type == "Image") return;
    if (node.text && !node.text->empty()) texts.push_back(*node.text);
    // One child that may hold several lines, such as a column of two texts, keeps the row from
    // being joined, and its children are then collected one by one below.
    if (node.type == "HStack" && std::ranges::all_of(node.children, isSingleLine)) {
        std::vector<std::string> parts;
        // The parts go to a list of their own, so that they can be joined before they reach
        // `texts`. Silent children add no part and so no stray space: an unlabelled image, "Pro"
        // and "5h" give "Pro 5h".
        for (const LaidOutView& child : node.children) collectSpoken(child, parts);
        std::string row;
        for (const std::string& part : parts) row += (row.empty() ? "" : " ") + part;
        if (!row.empty()) texts.push_back(std::move(row));
        return;
    }
    for (const LaidOutView& child : node.children) collectSpoken(child, texts);
}

}  // namespace

std::vector<std::string> spokenTexts(const LaidOutView& root) {
    std::vector<std::string> texts;
    collectSpoken(root, texts);
    return texts;
}

}  // namespace oru::platform::views
