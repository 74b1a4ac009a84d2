#pragma once

// Views: how the widget describes what it draws. A view is an immutable value that says what
// to draw, not how. Free functions make the elements (stacks, texts, shapes...);
// member functions are modifiers that return a new view wrapping the old one. Views share
// their subtrees, so copying one is cheap and never copies the tree.
//
//     VStack(HorizontalAlignment::leading, 4, {
//         Text("Quota").font(Font::system(TextStyle::headline)),
//         ProgressView(0.4, 1).progressViewStyle(meter),
//     }).padding(EdgeInsets::all(12)).containerBackground(Color::rgb(0xFFFFFF))
//
// What a view looks like depends on the environment it is laid out in (font, colours, locale,
// direction...), which flows from a view to its content; modifiers such as `font` change it
// for everything below them. Layout.hpp turns a view into a placed tree.

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/TextRange.hpp"
#include "platform/views/Color.hpp"
#include "platform/views/Font.hpp"
#include "platform/views/Geometry.hpp"
#include "platform/views/LaidOutView.hpp"

#include <concepts>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace oru::platform::views {

struct Node;
class View;

inline constexpr double infinity = std::numeric_limits<double>::infinity();

// A key looked up in the environment's bundle when the text is laid out.
struct LocalizedStringKey {
    std::string key;
    friend bool operator==(const LocalizedStringKey&, const LocalizedStringKey&) = default;
};

// What a progress view tells its style: the fraction completed, none when indeterminate.
struct ProgressViewConfiguration {
    std::optional<double> fractionCompleted;
};

// A progress view style makes the view that a progress view shows.
using ProgressViewStyle = std::function<View(ProgressViewConfiguration)>;

// The bounds of a flexible frame; a bound that is none follows the content.
//     .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()})
struct FlexibleFrame {
    std::optional<double> minWidth;
    std::optional<double> idealWidth;
    std::optional<double> maxWidth;
    std::optional<double> minHeight;
    std::optional<double> idealHeight;
    std::optional<double> maxHeight;
    Alignment alignment = Alignment::center();
};

class View {
public:
    explicit View(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

    [[nodiscard]] const Node& node() const { return *node_; }

    // Environment: what texts and shapes below draw with.
    [[nodiscard]] View font(Font font) const;
    [[nodiscard]] View foregroundStyle(Color color) const;
    [[nodiscard]] View lineLimit(std::optional<int> lines) const;
    [[nodiscard]] View monospacedDigit() const;
    [[nodiscard]] View locale(platform::Locale locale) const;
    [[nodiscard]] View layoutDirection(LayoutDirection direction) const;
    [[nodiscard]] View colorScheme(ColorScheme scheme) const;
    [[nodiscard]] View bundle(std::shared_ptr<const platform::Bundle> bundle) const;
    // The style of the progress views below.
    [[nodiscard]] View progressViewStyle(ProgressViewStyle style) const;

    // A frame of fixed lengths; a length that is none is the content's.
    [[nodiscard]] View frame(std::optional<double> width, std::optional<double> height,
                             Alignment alignment = Alignment::center()) const;
    // A frame whose lengths follow the proposal within bounds.
    [[nodiscard]] View frame(FlexibleFrame bounds) const;
    [[nodiscard]] View padding(EdgeInsets insets) const;
    // `background` is sized to this view and drawn behind it.
    [[nodiscard]] View background(View background) const;
    // This view drawn clipped to the shape of its frame.
    [[nodiscard]] View clipShape(ShapeKind shape) const;

    // Widget placement: the colour fills the whole widget behind everything.
    [[nodiscard]] View containerBackground(Color color) const;
    // What the system opens when the widget is clicked.
    [[nodiscard]] View widgetURL(std::string url) const;
    [[nodiscard]] View accessibilityLabel(std::string label) const;
    [[nodiscard]] View accessibilityValue(std::string value) const;

private:
    std::shared_ptr<const Node> node_;
};

// A rectangle or a capsule, which alone among views can be filled.
class Shape : public View {
public:
    explicit Shape(std::shared_ptr<const Node> node) : View(std::move(node)) {}

    // The shape filled with the colour instead of the environment's foreground.
    [[nodiscard]] View fill(Color color) const;
};

// What views are laid out with, handed from each view to its content.
struct Environment {
    Font font = Font::system(TextStyle::body);
    Color foreground{0, 0, 0, 1};
    std::optional<int> lineLimit;
    bool monospacedDigit = false;
    platform::Locale locale;
    LayoutDirection layoutDirection = LayoutDirection::leftToRight;
    ColorScheme colorScheme = ColorScheme::light;
    // Where localized texts are looked up; none shows their keys.
    std::shared_ptr<const platform::Bundle> bundle;
    // None: the progress views draw their default bar.
    ProgressViewStyle progressViewStyle;
};

// The values that one environment modifier sets; the others stay as they are.
struct EnvironmentChanges {
    std::optional<Font> font;
    std::optional<Color> foreground;
    std::optional<std::optional<int>> lineLimit;
    std::optional<bool> monospacedDigit;
    std::optional<platform::Locale> locale;
    std::optional<LayoutDirection> layoutDirection;
    std::optional<ColorScheme> colorScheme;
    std::optional<std::shared_ptr<const platform::Bundle>> bundle;
    std::optional<ProgressViewStyle> progressViewStyle;

    [[nodiscard]] Environment appliedTo(Environment environment) const;
};

// The elements and modifiers a view is made of. Layout reads them; views are built with the
// functions below.

enum class Axis { horizontal, vertical };

struct StackNode {
    Axis axis = Axis::vertical;
    HorizontalAlignment horizontalAlignment = HorizontalAlignment::center;  // vertical stacks
    VerticalAlignment verticalAlignment = VerticalAlignment::center;        // horizontal stacks
    std::optional<double> spacing;  // none: the default spacing
    std::vector<View> children;
};

struct SpacerNode {
    std::optional<double> minLength;  // none: the default minimum
};

struct TextNode {
    std::variant<std::string, LocalizedStringKey> content;
    // A system image drawn as a glyph of the text's font.
    bool isImage = false;
    // The part of a verbatim text that a line too short for it shortens (TextShortening.hpp);
    // none: the whole text.
    std::optional<platform::TextRange> shortenable;
};

struct LabelNode {
    LocalizedStringKey title;
    std::string systemImage;
};

struct ProgressNode {
    double value = 0;
    double total = 1;
};

struct GeometryReaderNode {
    std::function<View(Size)> content;
};

struct ShapeNode {
    ShapeKind kind = ShapeKind::rectangle;
    std::optional<Color> fill;  // none: the environment's foreground
};

// Children that belong to the enclosing stack, as if written there.
struct GroupNode {
    std::vector<View> children;
};

struct EnvironmentNode {
    View content;
    EnvironmentChanges changes;
};

struct FixedFrameNode {
    View content;
    std::optional<double> width;
    std::optional<double> height;
    Alignment alignment;
};

struct FlexibleFrameNode {
    View content;
    FlexibleFrame bounds;
};

struct PaddingNode {
    View content;
    EdgeInsets insets;
};

struct BackgroundNode {
    View content;
    View background;
};

struct ClipNode {
    View content;
    ShapeKind shape = ShapeKind::rectangle;
};

struct ContainerBackgroundNode {
    View content;
    Color color;
};

struct WidgetURLNode {
    View content;
    std::string url;
};

struct AccessibilityNode {
    View content;
    std::optional<std::string> label;
    std::optional<std::string> value;
};

struct Node {
    std::variant<StackNode, SpacerNode, TextNode, LabelNode, ProgressNode, GeometryReaderNode,
                 ShapeNode, GroupNode, EnvironmentNode, FixedFrameNode, FlexibleFrameNode,
                 PaddingNode, BackgroundNode, ClipNode, ContainerBackgroundNode, WidgetURLNode,
                 AccessibilityNode>
        element;
};

// The spacing between the children of a stack, and the minimum length of a spacer, when none
// is given.
inline constexpr double defaultStackSpacing = 8;
inline constexpr double defaultSpacerMinLength = 8;

// Children one below the other, each aligned across by `alignment`, `spacing` points apart.
View VStack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children);
View VStack(std::vector<View> children);
// Children side by side in the layout direction.
View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View HStack(std::vector<View> children);
// Stacks of one view, typically a ForEach or a Group whose children become the stack's.
View VStack(HorizontalAlignment alignment, std::optional<double> spacing, View content);
View HStack(VerticalAlignment alignment, std::optional<double> spacing, View content);
// Free length along the enclosing stack, at least `minLength`.
View Spacer(std::optional<double> minLength = {});
// The string shown unchanged.
View Text(std::string verbatim);
// The same, with the part of it that a line too short for it shortens.
View Text(std::string verbatim, platform::TextRange shortenable);
// The key's string in the environment's bundle; the key itself without a bundle.
View Text(LocalizedStringKey key);
// A system image followed by the title, 4 points apart. Known images: "command" (drawn as
// "⌘"); others draw nothing.
View Label(LocalizedStringKey title, std::string systemImage);
// A progress of value / total (none when total is not above zero), drawn by the
// environment's progress view style.
View ProgressView(double value, double total = 1);
// The content made for, and laid out in, the size proposed to the reader.
View GeometryReader(std::function<View(Size)> content);
Shape Rectangle();
Shape Capsule();
View Group(std::vector<View> children);

// One child per item, in order, made by `content`; the children belong to the enclosing
// stack. `idOf` names each item's identity where the view is written, so that it says which
// item a child stands for; nothing here keeps state across layouts, so layout does not
// consult it.
template <std::ranges::input_range Items, class IdOf, class Content>
requires std::invocable<IdOf&, std::ranges::range_reference_t<const Items&>> && std::convertible_to<
    std::invoke_result_t<Content&, std::ranges::range_reference_t<const Items&>>, View>
    View ForEach(const Items& items, IdOf&& /*idOf*/, Content&& content) {
    std::vector<View> children;
    for (auto&& item : items) children.push_back(content(item));
    return Group(std::move(children));
}

}  // namespace oru::platform::views
