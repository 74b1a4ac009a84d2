/*
 * Builds the immutable tree of nodes that layout later walks. Free functions make the leaves and
 * containers, and a modifier wraps the view it is called on in a new node, so the original stays
 * usable and the order of calls becomes the nesting: padding followed by background puts the
 * background node outside the padding. Style modifiers store only a set of changes, which
 * appliedTo later merges into an inherited environment. Nothing is measured or looked up here.
 */
#include "platform/views/View.hpp"

namespace oru::platform::views {
namespace {

// The node is const from here on and held by shared pointer, so several views can refer to it; a
// change means making another node.
template <class Element>
std::shared_ptr<const Node> makeNode(Element element) {
    return std::make_shared<const Node>(Node{std::move(element)});
}

template <class Element>
View makeView(Element element) {
    return View(makeNode(std::move(element)));
}

}  // namespace

// Works on its own copy, so siblings of the changed view keep the environment they inherited. A
// field that is not set leaves the inherited value alone. Applied from the outside in, the
// innermost change wins: a limit of 1 outside and 2 inside gives 2.
Environment EnvironmentChanges::appliedTo(Environment environment) const {
    if (font) environment.font = *font;
    if (foreground) environment.foreground = *foreground;
    if (lineLimit) environment.lineLimit = *lineLimit;
    if (monospacedDigit) environment.monospacedDigit = *monospacedDigit;
    if (locale) environment.locale = *locale;
    if (layoutDirection) environment.layoutDirection = *layoutDirection;
    if (colorScheme) environment.colorScheme = *colorScheme;
    if (bundle) environment.bundle = *bundle;
    if (progressViewStyle) environment.progressViewStyle = *progressViewStyle;
    return environment;
}

View View::font(Font newFont) const {
    // Only the named field is given a value, so the node overrides the font and nothing else; the
    // style modifiers below work the same way.
    return makeView(EnvironmentNode{*this, EnvironmentChanges{.font = newFont}});
}

View View::foregroundStyle(Color color) const {
    return makeView(EnvironmentNode{*this, EnvironmentChanges{.foreground = color}});
}

View View::lineLimit(std::optional<int> lines) const {
    return makeView(EnvironmentNode{*this, EnvironmentChanges{.lineLimit = lines}});
}

// Kept apart from the font and combined with it only when a text is laid out, so it also holds for
// a font set further inside.
View View::monospacedDigit() const {
    return makeView(EnvironmentNode{*this, EnvironmentChanges{.monospacedDigit = true}});
}

View View::locale(platform::Locale newLocale) const {
    return makeView(EnvironmentNode{*this, EnvironmentChanges{.locale = std::move(newLocale)}});
}

View View::layoutDirection(LayoutDirection direction) const {
    return makeView(EnvironmentNode{*this, EnvironmentChanges{.layoutDirection = direction}});
}

View View::colorScheme(ColorScheme scheme) const {
    return makeView(EnvironmentNode{*this, EnvironmentChanges{.colorScheme = scheme}});
}

View View::bundle(std::shared_ptr<const platform::Bundle> newBundle) const {
    return makeView(EnvironmentNode{*this, EnvironmentChanges{.bundle = std::move(newBundle)}});
}

View View::progressViewStyle(ProgressViewStyle style) const {
    return makeView(
        EnvironmentNode{*this, EnvironmentChanges{.progressViewStyle = std::move(style)}});
}

// The sizes are stored as given, without a check or clamp, so layout sees exactly what the caller
// passed.
View View::frame(std::optional<double> width, std::optional<double> height,
                 Alignment alignment) const {
    return makeView(FixedFrameNode{*this, width, height, alignment});
}

View View::frame(FlexibleFrame bounds) const {
    return makeView(FlexibleFrameNode{*this, bounds});
}

View View::padding(EdgeInsets insets) const {
    return makeView(PaddingNode{*this, insets});
}

View View::background(View backgroundView) const {
    return makeView(BackgroundNode{*this, std::move(backgroundView)});
}

View View::clipShape(ShapeKind shape) const {
    return makeView(ClipNode{*this, shape});
}

View View::containerBackground(Color color) const {
    return makeView(ContainerBackgroundNode{*this, color});
}

View View::widgetURL(std::string url) const {
    return makeView(WidgetURLNode{*this, std::move(url)});
}

// Label and value share one node type, and each modifier fills one half and leaves the other
// empty. Setting both therefore gives two nested nodes.
View View::accessibilityLabel(std::string label) const {
    return makeView(AccessibilityNode{*this, std::move(label), std::nullopt});
}

View View::accessibilityValue(std::string value) const {
    return makeView(AccessibilityNode{*this, std::nullopt, std::move(value)});
}

// Unlike the modifiers, this wraps nothing: it copies the shape's node, sets the colour in the
// copy and returns that as a plain view. The node must hold a ShapeNode, as Rectangle and Capsule
// ensure; std::get throws for any other element.
View Shape::fill(Color color) const {
    ShapeNode shape = std::get<ShapeNode>(node().element);
    shape.fill = color;
    return makeView(shape);
}

// Only the alignment across the stack's axis is set; the other one keeps its default. An empty
// spacing is passed on as it is, for layout to settle.
View VStack(HorizontalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
    return makeView(StackNode{.axis = Axis::vertical,
                              .horizontalAlignment = alignment,
                              .spacing = spacing,
                              .children = std::move(children)});
}

View VStack(std::vector<View> children) {
    return VStack(HorizontalAlignment::center, std::nullopt, std::move(children));
}

View HStack(VerticalAlignment alignment, std::optional<double> spacing,
            std::vector<View> children) {
    return makeView(StackNode{.axis = Axis::horizontal,
                              .verticalAlignment = alignment,
                              .spacing = spacing,
                              .children = std::move(children)});
}

View HStack(std::vector<View> children) {
    return HStack(VerticalAlignment::center, std::nullopt, std::move(children));
}

// The content becomes the single child, even when it is a group; its children are not unpacked
// here.
View VStack(HorizontalAlignment alignment, std::optional<double> spacing, View content) {
    return VStack(alignment, spacing, std::vector<View>{std::move(content)});
}

View HStack(VerticalAlignment alignment, std::optional<double> spacing, View content) {
    return HStack(alignment, spacing, std::vector<View>{std::move(content)});
}

View Spacer(std::optional<double> minLength) {
    return makeView(SpacerNode{minLength});
}

// A plain string is shown as it stands and is not looked up in a bundle.
View Text(std::string verbatim) {
    return makeView(TextNode{std::move(verbatim)});
}

// The range counts bytes, not characters: in "Open Reports now", 5 to 12 is "Reports". It is not
// checked here, and it matters only when the text is limited to one line.
View Text(std::string verbatim, platform::TextRange shortenable) {
    return makeView(TextNode{.content = std::move(verbatim), .shortenable = shortenable});
}

// The key is resolved at layout, so one view can show different strings under different bundles.
View Text(LocalizedStringKey key) {
    return makeView(TextNode{std::move(key)});
}

View Label(LocalizedStringKey title, std::string systemImage) {
    return makeView(LabelNode{std::move(title), std::move(systemImage)});
}

View ProgressView(double value, double total) {
    return makeView(ProgressNode{value, total});
}

// The function is stored, not called, because its size is not known yet. Whatever it captures by
// reference must outlive the view.
View GeometryReader(std::function<View(Size)> content) {
    return makeView(GeometryReaderNode{std::move(content)});
}

// Starts without a fill, and is returned as a Shape rather than a View so that fill can be called
// on it.
Shape Rectangle() {
    return Shape(makeNode(ShapeNode{ShapeKind::rectangle, std::nullopt}));
}

Shape Capsule() {
    return Shape(makeNode(ShapeNode{ShapeKind::capsule, std::nullopt}));
}

// The children stay together in a node of their own, which carries neither alignment nor spacing.
View Group(std::vector<View> children) {
    return makeView(GroupNode{std::move(children)});
}

}  // namespace oru::platform::views
