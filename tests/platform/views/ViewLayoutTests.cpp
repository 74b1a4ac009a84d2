#include "platform/views/Layout.hpp"
#include "platform/views/View.hpp"

#include "support/FixedMetricsTextMeasurer.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>
#include <boost/json.hpp>

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace oru::platform::views {

// Readable failure messages for geometry.
void PrintTo(const Point& point, std::ostream* out) {
    *out << "(" << point.x << ", " << point.y << ")";
}
void PrintTo(const Size& size, std::ostream* out) {
    *out << size.width << " x " << size.height;
}
void PrintTo(const Rect& rect, std::ostream* out) {
    PrintTo(rect.origin, out);
    *out << " ";
    PrintTo(rect.size, out);
}

namespace {

// With a 10-point font the fixed metrics make every character 5 points wide and every line 12
// points high.
Environment tenPoint(LayoutDirection direction = LayoutDirection::leftToRight) {
    Environment environment;
    environment.font = Font::system(10);
    environment.layoutDirection = direction;
    return environment;
}

LaidOutView place(const View& view, ProposedSize proposal,
                  const Environment& environment = tenPoint()) {
    const FixedMetricsTextMeasurer measurer;
    return layoutView(view, proposal, measurer, environment);
}

// The descendant reached by taking these child indices in turn.
const LaidOutView& at(const LaidOutView& node, std::initializer_list<std::size_t> path) {
    const LaidOutView* current = &node;
    for (std::size_t index : path) current = &current->children.at(index);
    return *current;
}

// `unit` repeated until the text is at least `bytes` long.
std::string repeated(std::string_view unit, std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) text += unit;
    return text;
}

Rect rect(double x, double y, double width, double height) {
    return Rect{Point{x, y}, Size{width, height}};
}

View box(double width, double height) {
    return Rectangle().frame(width, height);
}

TEST(ViewLayout, VerticalStacksAlignChildrenAcross) {
    const struct {
        HorizontalAlignment alignment;
        double narrowX;
    } cases[] = {
        {HorizontalAlignment::leading, 0},
        {HorizontalAlignment::center, 10},
        {HorizontalAlignment::trailing, 20},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << "the narrow child at x " << test.narrowX);
        const auto stack = place(VStack(test.alignment, 2, {box(20, 10), box(40, 10)}), {100, 100});
        EXPECT_EQ(stack.frame, rect(0, 0, 40, 22));
        EXPECT_EQ(at(stack, {0}).frame, rect(test.narrowX, 0, 20, 10));
        EXPECT_EQ(at(stack, {1}).frame, rect(0, 12, 40, 10));
    }
}

TEST(ViewLayout, HorizontalStacksAlignChildrenAcross) {
    const struct {
        VerticalAlignment alignment;
        double shortY;
    } cases[] = {
        {VerticalAlignment::top, 0},
        {VerticalAlignment::center, 10},
        {VerticalAlignment::bottom, 20},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << "the short child at y " << test.shortY);
        const auto stack = place(HStack(test.alignment, 3, {box(10, 20), box(10, 40)}), {100, 100});
        EXPECT_EQ(stack.frame, rect(0, 0, 23, 40));
        EXPECT_EQ(at(stack, {0}).frame, rect(0, test.shortY, 10, 20));
        EXPECT_EQ(at(stack, {1}).frame, rect(13, 0, 10, 40));
    }
}

TEST(ViewLayout, StacksSpaceTheirChildrenEightPointsByDefault) {
    const auto column = place(VStack({box(10, 10), box(10, 10), box(10, 10)}), {100, 100});
    EXPECT_EQ(column.frame.size, (Size{10, 46}));
    EXPECT_EQ(at(column, {2}).frame.origin, (Point{0, 36}));

    const auto row = place(HStack({box(10, 10), box(10, 10)}), {100, 100});
    EXPECT_EQ(row.frame.size, (Size{28, 10}));
    EXPECT_EQ(at(row, {1}).frame.origin, (Point{18, 0}));
}

TEST(ViewLayout, SpacersShareTheFreeLengthEqually) {
    const auto two =
        place(HStack(VerticalAlignment::center, 0, {Spacer(), box(20, 10), Spacer()}), {100, 10});
    EXPECT_EQ(two.frame.size, (Size{100, 10}));
    EXPECT_EQ(at(two, {0}).frame, rect(0, 5, 40, 0));
    EXPECT_EQ(at(two, {1}).frame, rect(40, 0, 20, 10));
    EXPECT_EQ(at(two, {2}).frame, rect(60, 5, 40, 0));

    const auto three = place(VStack(HorizontalAlignment::center, 0,
                                    {Spacer(), box(10, 10), Spacer(), box(10, 10), Spacer()}),
                             {10, 110});
    for (const std::size_t index : std::vector<std::size_t>{0, 2, 4}) {
        SCOPED_TRACE(::testing::Message() << "child " << index);
        EXPECT_EQ(at(three, {index}).frame.size, (Size{0, 30}));
    }
    EXPECT_EQ(at(three, {3}).frame.origin.y, 70);
}

TEST(ViewLayout, SpacersKeepTheirMinimumLength) {
    const struct {
        std::optional<double> minLength;
        double length;
    } cases[] = {
        {std::nullopt, 8},  // the default minimum, even beyond the proposal
        {20, 20},
        {2, 5},  // what is left
    };
    for (const auto& test : cases) {
        SCOPED_TRACE("minimum length " + ::testing::PrintToString(test.minLength));
        const auto row = place(
            HStack(VerticalAlignment::center, 0, {box(95, 10), Spacer(test.minLength)}), {100, 10});
        EXPECT_EQ(at(row, {1}).frame.size.width, test.length);
        EXPECT_EQ(row.frame.size.width, 95 + test.length);
    }
}

TEST(ViewLayout, StacksProposeToTheLeastFlexibleChildFirst) {
    // The long text could take 75 points, the short one 20; both shrink to one character. The
    // short one, less flexible, is asked first and keeps its line; the long one wraps in what
    // is left. Children stay in written order.
    const auto row = place(
        HStack(VerticalAlignment::center, 0, {Text("aaa bbb ccc ddd"), Text("eeee")}), {60, 100});
    EXPECT_EQ(at(row, {0}).frame, rect(0, 0, 35, 24));
    EXPECT_EQ(at(row, {1}).frame, rect(35, 6, 20, 12));
    EXPECT_EQ(row.frame.size, (Size{55, 24}));
}

// Stacks lay a child out once for each end of its flexibility and once more for its share, at
// every level of nesting; within one pass the measurer still sees each distinct request once,
// and a later pass asks it anew (nothing is kept between layouts).
TEST(ViewLayout, APassMeasuresEachDistinctTextRequestOnce) {
    struct CountingMeasurer final : TextMeasurer {
        FixedMetricsTextMeasurer fixed;
        mutable std::vector<std::pair<TextLayoutRequest, int>> asked;
        MeasuredText measure(const TextLayoutRequest& request) const override {
            auto found = std::find_if(asked.begin(), asked.end(),
                                      [&](const auto& each) { return each.first == request; });
            if (found == asked.end()) {
                asked.emplace_back(request, 1);
            } else {
                ++found->second;
            }
            return fixed.measure(request);
        }
    };
    const View nested = VStack(
        HorizontalAlignment::leading, 0,
        {HStack(VerticalAlignment::top, 0,
                {VStack(HorizontalAlignment::leading, 0,
                        {Text("aaa bbb"),
                         HStack(VerticalAlignment::top, 0, {Text("ccc"), Spacer(), Text("dd")})}),
                 Text("eee fff ggg")}),
         Text("hhh")});
    const CountingMeasurer counting;
    const FixedMetricsTextMeasurer fixed;
    const auto tree = layout(nested, {100, 60}, counting, tenPoint());
    EXPECT_EQ(dumpJson(tree), dumpJson(layout(nested, {100, 60}, fixed, tenPoint())));
    ASSERT_FALSE(counting.asked.empty());
    for (const auto& [request, times] : counting.asked) {
        EXPECT_EQ(times, 1) << request.text << " in " << request.width.value_or(-1);
    }
    const std::size_t distinct = counting.asked.size();
    layout(nested, {100, 60}, counting, tenPoint());
    EXPECT_EQ(counting.asked.size(), distinct);
    for (const auto& [request, times] : counting.asked) EXPECT_EQ(times, 2) << request.text;
}

TEST(ViewLayout, TextWrapsToTheProposedWidthButNeverWidensBeyondOneLine) {
    const struct {
        const char* text;
        std::optional<double> width;
        Size size;
    } cases[] = {
        {"aaa bbb ccc", std::nullopt, {55, 12}},
        {"aaa bbb ccc", 1000, {55, 12}},
        {"aaa bbb ccc", infinity, {55, 12}},
        {"aaa bbb ccc", 40, {35, 24}},  // "aaa bbb" / "ccc"
        {"aaa bbb ccc", 20, {15, 36}},  // one word a line
        {"abcdefghij", 20, {20, 36}},   // a word wider than the line is broken
        {"abc", 0, {5, 36}},            // one character a line
        {"\u00e9t\u00e9 \u00e9t\u00e9", std::nullopt, {35, 12}},  // code points, not bytes
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.text << " in " << test.width.value_or(-1));
        const auto text = place(Text(test.text), {test.width, 5});
        EXPECT_EQ(text.type, "Text");
        EXPECT_EQ(text.frame.size, test.size);
        EXPECT_EQ(text.text, test.text);
    }
}

TEST(ViewLayout, ALineLimitCutsTheTextWithAnEllipsis) {
    const struct {
        const char* text;
        int lineLimit;
        double width;
        const char* shown;
        Size size;
    } cases[] = {
        {"aaa bbb ccc", 1, 40, "aaa bbb\u2026", {40, 12}},
        {"aaa bbb ccc", 1, 30, "aaa b\u2026", {30, 12}},
        {"aaa bbb ccc ddd eee", 2, 40, "aaa bbb ccc ddd\u2026", {40, 24}},
        {"aaa bbb ccc", 2, 40, "aaa bbb ccc", {35, 24}},  // fits: nothing cut
        {"aaa", 1, 0, "\u2026", {5, 12}},
        // One line: its breaks are spaces.
        {"aa\nb\r\nc\u2028d\u2029e\rf", 1, 100, "aa b c d e f", {60, 12}},
        // And so are its other control characters, a tab among them.
        {"a\tb\x01"
         "c\x7F"
         "d\u0080e",
         1,
         100,
         "a b c d e",
         {45, 12}},
        {"aa\nbb\ncc", 1, 30, "aa bb\u2026", {30, 12}},
        {"aa\nbb", 2, 100, "aa\nbb", {10, 24}},  // two lines: kept
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message()
                     << test.text << " in " << test.lineLimit << " lines of " << test.width);
        const auto text = place(Text(test.text).lineLimit(test.lineLimit), {test.width, 100});
        EXPECT_EQ(text.text, test.shown);
        EXPECT_EQ(text.frame.size, test.size);
        EXPECT_EQ(text.lineLimit, test.lineLimit);
    }
}

// A one-line text too wide for its line loses the end of its shortenable part (a label in a
// sentence), not of the line: the words and figures after the part stay, and the ellipsis
// follows the part's last kept word without a space.
TEST(ViewLayout, ALineTooShortShortensItsPartNotItsWords) {
    const struct {
        std::string text;
        platform::TextRange part;
        double width;
        std::string shown;
    } cases[] = {
        {"(Weekly all models) 38%", {1, 18}, 200, "(Weekly all models) 38%"},  // fits
        {"(Weekly all models) 38%", {1, 18}, 70, "(Weekly\u2026) 38%"},
        {"(Weekly all models) 38%", {1, 18}, 45, "(We\u2026) 38%"},
        // Not even the ellipsis fits beside the words: the line is cut as a whole.
        {"(Weekly all models) 38%", {1, 18}, 30, "(Week\u2026"},
        // Names cut after a word: no space before the ellipsis.
        {"Northwind Traders", {0, 17}, 55, "Northwind\u2026"},
        // An isolate the kept part opens is closed after the ellipsis.
        {"<\u2067abc\u2069def>", {1, 13}, 30, "<\u2067a\u2026\u2069>"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.text << " in " << given.width);
        const auto text = place(Text(given.text, given.part).lineLimit(1), {given.width, 100});
        EXPECT_EQ(text.text, given.shown);
        EXPECT_LE(text.frame.size.width, given.width);
    }
}

// Children on one baseline: each text's first baseline at the same height, whatever its
// font's size; a child without text stands on it with its bottom edge.
TEST(ViewLayout, HorizontalStacksAlignChildrenOnTheirFirstBaseline) {
    // Fixed metrics: a line is 1.2 times the size high, its baseline at 0.8 of the line.
    const auto stack = place(
        HStack(VerticalAlignment::firstTextBaseline, 0,
               {Text("a").font(Font::system(10)), Text("b").font(Font::system(20)), box(4, 4)}),
        {100, 100});
    const auto baseline = [&](std::size_t index) {
        const LaidOutView& child = at(stack, {index});
        return child.frame.minY() + firstBaselineOf(child).value_or(child.frame.size.height);
    };
    EXPECT_DOUBLE_EQ(baseline(0), 0.8 * 24);
    EXPECT_DOUBLE_EQ(baseline(1), 0.8 * 24);
    EXPECT_DOUBLE_EQ(baseline(2), 0.8 * 24);
    EXPECT_DOUBLE_EQ(stack.frame.size.height, 24);
}

// In a widget, a text far longer than can show is laid out as its visible beginning: a line
// that is cut shows what the whole text would, and lines without a limit run past the widget's
// bottom and stop there. The beginning ends between clusters (an accented letter here is two
// code points, each as wide as a letter).
TEST(ViewLayout, InAWidgetOnlyTheBeginningOfALongTextThatCanShowIsLaidOut) {
    const FixedMetricsTextMeasurer measurer;
    const Size widget{100, 60};  // lines of 20 characters; 5 lines of 12 points
    for (std::size_t bytes : {std::size_t{120}, std::size_t{2'000'000}}) {
        SCOPED_TRACE(::testing::Message() << bytes << " bytes");
        const auto tree =
            layout(Text(repeated("abc ", bytes)).lineLimit(1), widget, measurer, tenPoint());
        EXPECT_EQ(at(tree, {0}).text, "abc abc abc abc abc\u2026");
    }

    for (const std::string unit : {"abc ", "e\u0301"}) {
        SCOPED_TRACE("repeated " + unit);
        const std::string whole = repeated(unit, 2'000'000);
        const auto tree = layout(Text(whole), widget, measurer, tenPoint());
        const auto& text = at(tree, {0});
        EXPECT_TRUE(text.text.has_value());
        if (!text.text) continue;
        EXPECT_GE(text.frame.size.height, widget.height);
        EXPECT_LT(text.text->size(), 1000U);
        EXPECT_TRUE(whole.starts_with(*text.text));
        // Not cut between a letter and its accent.
        EXPECT_FALSE(std::string_view(whole).substr(text.text->size()).starts_with("\u0301"));
    }
}

TEST(ViewLayout, AFixedFrameSetsItsLengthsAndPassesTheOthersThrough) {
    const auto bar = place(Rectangle().frame(std::nullopt, 5), {120, 50});
    EXPECT_EQ(bar.type, "Frame");
    EXPECT_EQ(bar.frame, rect(0, 0, 120, 5));
    EXPECT_EQ(at(bar, {0}).frame, rect(0, 0, 120, 5));

    // The content keeps its own size and is placed by the alignment.
    const auto text = place(Text("ab").frame(40, 30, Alignment::topLeading()), {100, 100});
    EXPECT_EQ(text.frame, rect(0, 0, 40, 30));
    EXPECT_EQ(at(text, {0}).frame, rect(0, 0, 10, 12));
    const auto centred = place(Text("ab").frame(40, 30), {100, 100});
    EXPECT_EQ(at(centred, {0}).frame, rect(15, 9, 10, 12));
}

TEST(ViewLayout, AFlexibleFrameTakesTheProposalWithinItsBounds) {
    const struct {
        Alignment alignment;
        LayoutDirection direction;
        double textX;
    } cases[] = {
        {Alignment::leading(), LayoutDirection::leftToRight, 0},
        {Alignment::trailing(), LayoutDirection::leftToRight, 85},
        {Alignment::center(), LayoutDirection::leftToRight, 42.5},
        {Alignment::leading(), LayoutDirection::rightToLeft, 85},
        {Alignment::trailing(), LayoutDirection::rightToLeft, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "the text at x " << test.textX
                     << (test.direction == LayoutDirection::rightToLeft ? " right to left"
                                                                        : " left to right"));
        const auto frame = place(
            Text("abc").frame(FlexibleFrame{.maxWidth = infinity, .alignment = test.alignment}),
            {100, 50}, tenPoint(test.direction));
        EXPECT_EQ(frame.frame, rect(0, 0, 100, 12));
        EXPECT_EQ(at(frame, {0}).frame, rect(test.textX, 0, 15, 12));
    }

    // Never narrower than the content when no minimum is given; bounded when one is.
    const auto rigid = place(box(30, 10).frame(FlexibleFrame{.maxWidth = infinity}), {10, 10});
    EXPECT_EQ(rigid.frame.size, (Size{30, 10}));
    const auto bounded =
        place(Rectangle().frame(FlexibleFrame{.minWidth = 20, .maxWidth = 50, .maxHeight = 8}),
              {100, 100});
    EXPECT_EQ(bounded.frame.size, (Size{50, 8}));
    EXPECT_EQ(at(bounded, {0}).frame.size, (Size{50, 8}));
    const auto atMinimum = place(Rectangle().frame(FlexibleFrame{.minWidth = 20}), {5, 5});
    EXPECT_EQ(atMinimum.frame.size, (Size{20, 5}));
}

TEST(ViewLayout, PaddingInsetsItsContent) {
    const auto filled = place(Rectangle().padding(EdgeInsets::all(12)), {100, 60});
    EXPECT_EQ(filled.type, "Padding");
    EXPECT_EQ(filled.frame, rect(0, 0, 100, 60));
    EXPECT_EQ(at(filled, {0}).frame, rect(12, 12, 76, 36));

    const auto text = place(Text("ab").padding(EdgeInsets::all(12)), {std::nullopt, std::nullopt});
    EXPECT_EQ(text.frame.size, (Size{34, 36}));
    EXPECT_EQ(at(text, {0}).frame.origin, (Point{12, 12}));
}

TEST(ViewLayout, ABackgroundIsSizedToItsViewAndDrawnBehindIt) {
    const Color red = Color::rgb(0xFF0000);
    const auto text =
        place(Text("abcd").background(Rectangle().fill(red)).padding({2, 3, 0, 0}), {100, 100});
    const auto& background = at(text, {0});
    EXPECT_EQ(background.type, "Background");
    EXPECT_EQ(background.frame, rect(3, 2, 20, 12));
    EXPECT_EQ(at(background, {0}).type, "Rectangle");
    EXPECT_EQ(at(background, {0}).frame, rect(3, 2, 20, 12));
    EXPECT_EQ(at(background, {0}).color, red);
    EXPECT_EQ(at(background, {1}).type, "Text");
}

TEST(ViewLayout, AGeometryReaderTakesTheProposalAndHandsItToItsContent) {
    for (const auto direction : {LayoutDirection::leftToRight, LayoutDirection::rightToLeft}) {
        SCOPED_TRACE(direction == LayoutDirection::rightToLeft ? "right to left" : "left to right");
        std::vector<Size> offered;
        const auto reader = place(GeometryReader([&offered](Size size) {
                                      offered.push_back(size);
                                      return box(size.width / 4, size.height / 2);
                                  }),
                                  {80, 30}, tenPoint(direction));
        EXPECT_EQ(offered, (std::vector<Size>{{80, 30}}));
        EXPECT_EQ(reader.frame, rect(0, 0, 80, 30));
        // Placed at the top leading corner.
        const double x = direction == LayoutDirection::rightToLeft ? 60 : 0;
        EXPECT_EQ(at(reader, {0}).frame, rect(x, 0, 20, 15));
    }
}

// A meter as a widget draws one: a clipped capsule track with a reader that fills a quarter of
// the width from the leading edge.
View meter(double fraction) {
    return GeometryReader([fraction](Size size) {
               return Rectangle()
                   .fill(Color::rgb(0x00FF00))
                   .frame(fraction * size.width, std::nullopt)
                   .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()});
           })
        .frame(std::nullopt, 5)
        .background(Capsule().fill(Color::rgb(0xCCCCCC)))
        .clipShape(ShapeKind::capsule);
}

TEST(ViewLayout, RightToLeftMirrorsHorizontalPlacementOnly) {
    const Environment rightToLeft = tenPoint(LayoutDirection::rightToLeft);

    const auto row =
        place(HStack(VerticalAlignment::top, 0, {box(10, 10), box(20, 5)}), {100, 10}, rightToLeft);
    EXPECT_EQ(at(row, {0}).frame, rect(20, 0, 10, 10));
    EXPECT_EQ(at(row, {1}).frame, rect(0, 0, 20, 5));

    const auto column = place(VStack(HorizontalAlignment::leading, 0, {box(10, 10), box(30, 10)}),
                              {100, 100}, rightToLeft);
    EXPECT_EQ(at(column, {0}).frame, rect(20, 0, 10, 10));
    EXPECT_EQ(at(column, {1}).frame, rect(0, 10, 30, 10));

    const auto inset = place(box(10, 10).padding({1, 7, 0, 2}), {100, 100}, rightToLeft);
    EXPECT_EQ(at(inset, {0}).frame.origin, (Point{2, 1}));

    const auto text = place(Text("abc"), {100, 100}, rightToLeft);
    EXPECT_EQ(text.direction, LayoutDirection::rightToLeft);

    // The meter's fill starts at the right edge.
    const auto bar = place(meter(0.25), {100, 50}, rightToLeft);
    EXPECT_EQ(bar.type, "Clip");
    EXPECT_EQ(bar.clip, ShapeKind::capsule);
    EXPECT_EQ(bar.frame, rect(0, 0, 100, 5));
    const auto& track = at(bar, {0, 0});
    EXPECT_EQ(track.shape, ShapeKind::capsule);
    EXPECT_EQ(track.frame, rect(0, 0, 100, 5));
    const auto& fill = at(bar, {0, 1, 0, 0, 0, 0});
    EXPECT_EQ(fill.type, "Rectangle");
    EXPECT_EQ(fill.frame, rect(75, 0, 25, 5));
    EXPECT_EQ(at(place(meter(0.25), {100, 50}), {0, 1, 0, 0, 0, 0}).frame, rect(0, 0, 25, 5));
}

TEST(ViewLayout, ProgressViewsHandTheirFractionToTheirStyle) {
    std::vector<std::optional<double>> fractions;
    const auto progress =
        place(VStack({ProgressView(1, 4), ProgressView(1, 0)})
                  .progressViewStyle([&fractions](ProgressViewConfiguration configuration) {
                      fractions.push_back(configuration.fractionCompleted);
                      return Capsule().frame(std::nullopt, 6);
                  }),
              {std::nullopt, std::nullopt});
    EXPECT_EQ(fractions, (std::vector<std::optional<double>>{0.25, std::nullopt}));
    EXPECT_EQ(at(progress, {0}).type, "ProgressView");
    EXPECT_EQ(at(progress, {0, 0, 0}).type, "Capsule");
    EXPECT_EQ(at(progress, {0}).frame.size, (Size{10, 6}));

    // Without a style: a thin bar as wide as proposed.
    const auto plain = place(ProgressView(0.5), {60, 30});
    EXPECT_EQ(plain.frame.size, (Size{60, 4}));
}

TEST(ViewLayout, GroupsAndForEachBelongToTheEnclosingStack) {
    const std::vector<double> widths{10, 20};
    const auto row = place(HStack(VerticalAlignment::center, 0,
                                  {ForEach(
                                       widths, [](double width) { return width; },
                                       [](double width) { return box(width, 10); }),
                                   Group({box(5, 10), Group({box(6, 10)})})}),
                           {100, 10});
    ASSERT_EQ(row.children.size(), 4U);
    EXPECT_EQ(at(row, {1}).frame, rect(10, 0, 20, 10));
    EXPECT_EQ(at(row, {3}).frame, rect(35, 0, 6, 10));

    // A stack of one ForEach has its items as children.
    const auto column = place(VStack(HorizontalAlignment::leading, 1,
                                     ForEach(
                                         widths, [](double width) { return width; },
                                         [](double width) { return box(width, 10); })),
                              {100, 100});
    ASSERT_EQ(column.children.size(), 2U);
    EXPECT_EQ(at(column, {1}).frame, rect(0, 11, 20, 10));
}

TEST(ViewLayout, TheEnvironmentFlowsDownAndInnerSettingsWin) {
    const Color green = Color::rgb(0x368463);
    const auto column =
        place(VStack({Text("12"), Text("34").font(Font::system(TextStyle::largeTitle)),
                      Rectangle().frame(1, 1)})
                  .font(Font::system(TextStyle::caption2))
                  .foregroundStyle(green)
                  .monospacedDigit(),
              {100, 100});
    const auto& small = at(column, {0});
    EXPECT_EQ(small.font, Font::system(TextStyle::caption2).withMonospacedDigit());
    EXPECT_EQ(small.color, green);
    EXPECT_EQ(at(column, {1}).font->size, 26);
    EXPECT_TRUE(at(column, {1}).font->monospacedDigit);
    EXPECT_EQ(at(column, {2, 0}).color, green);  // shapes fill with the foreground

    // Texts know their language, which picks the forms of characters that languages share.
    const auto chinese = place(
        VStack({Text("\u76F4"), Text("\u76F4").locale(Locale{"ja"})}).locale(Locale{"zh-Hans"}),
        {100, 100});
    EXPECT_EQ(at(chinese, {0}).language, "zh-Hans");
    EXPECT_EQ(at(chinese, {1}).language, "ja");

    // Defaults: body text in black.
    const FixedMetricsTextMeasurer measurer;
    const auto plain = layoutView(Text("x"), {100, 100}, measurer);
    EXPECT_EQ(plain.font, Font::system(TextStyle::body));
    EXPECT_EQ(plain.color, (Color{0, 0, 0, 1}));
}

TEST(ViewLayout, LocalizedTextsComeFromTheBundle) {
    oru::testing::TemporaryDirectory directory;
    oru::testing::writeFile(directory / "Localizable.strings", "\"title\" = \"Quota\";");
    const auto bundle = platform::Bundle::open(directory.path());
    ASSERT_NE(bundle, nullptr);

    EXPECT_EQ(place(Text(LocalizedStringKey{"title"}).bundle(bundle), {100, 100}).text, "Quota");
    EXPECT_EQ(place(Text(LocalizedStringKey{"title"}), {100, 100}).text, "title");
    EXPECT_EQ(place(Text("title").bundle(bundle), {100, 100}).text, "title");  // verbatim

    // A label: its image, then its title 4 points further.
    const auto label =
        place(Label(LocalizedStringKey{"title"}, "command").bundle(bundle), {100, 100});
    EXPECT_EQ(label.type, "Label");
    ASSERT_EQ(label.children.size(), 2U);
    EXPECT_EQ(at(label, {0}).type, "Image");
    EXPECT_EQ(at(label, {0}).text, "\u2318");
    EXPECT_EQ(at(label, {0}).frame, rect(0, 0, 5, 12));
    EXPECT_EQ(at(label, {1}).text, "Quota");
    EXPECT_EQ(at(label, {1}).frame, rect(9, 0, 25, 12));
}

TEST(ViewLayout, TheWidgetRootFillsTheWidgetAndCarriesItsURL) {
    const Color paper = Color::rgb(0xFAFAFA);
    const FixedMetricsTextMeasurer measurer;
    const auto widget = layout(VStack({Text("a").widgetURL("oru://usage"), Spacer()})
                                   .padding(EdgeInsets::all(12))
                                   .containerBackground(paper),
                               {170, 80}, measurer, tenPoint());
    EXPECT_EQ(widget.type, "Widget");
    EXPECT_EQ(widget.frame, rect(0, 0, 170, 80));
    EXPECT_EQ(widget.url, "oru://usage");
    ASSERT_EQ(widget.children.size(), 2U);
    EXPECT_EQ(at(widget, {0}).type, "Rectangle");
    EXPECT_EQ(at(widget, {0}).frame, rect(0, 0, 170, 80));
    EXPECT_EQ(at(widget, {0}).color, paper);
    const auto& content = at(widget, {1});
    EXPECT_EQ(content.type, "Padding");
    // The spacer takes the whole height; the width the content answers stands in the middle.
    EXPECT_EQ(content.frame, rect(70.5, 0, 29, 80));
    EXPECT_EQ(at(content, {0, 0}).url, "oru://usage");
    EXPECT_EQ(at(content, {0, 0}).frame, rect(82.5, 12, 5, 12));

    // No container background: the content alone.
    const auto bare = layout(Text("a"), {170, 80}, measurer);
    ASSERT_EQ(bare.children.size(), 1U);
    EXPECT_EQ(bare.url, std::nullopt);
}

// Content smaller than the widget on an axis stands in the middle of it on that axis, in either
// direction; content that takes the whole widget on an axis stays at its edges on that axis.
TEST(ViewLayout, TheWidgetPlacesItsContentInItsMiddle) {
    const FixedMetricsTextMeasurer measurer;
    const FlexibleFrame wide{.maxWidth = infinity, .alignment = Alignment::leading()};
    const FlexibleFrame tall{.maxHeight = infinity, .alignment = Alignment::top()};
    const struct {
        const char* name;
        View content;
        LayoutDirection direction;
        Rect placed;
    } cases[] = {
        {"smaller on both axes", Text("abc"), LayoutDirection::leftToRight, rect(77.5, 34, 15, 12)},
        {"smaller on both axes, right to left", Text("abc"), LayoutDirection::rightToLeft,
         rect(77.5, 34, 15, 12)},
        {"as wide as the widget", Text("abc").frame(wide), LayoutDirection::leftToRight,
         rect(0, 34, 170, 12)},
        {"as tall as the widget", Text("abc").frame(tall), LayoutDirection::rightToLeft,
         rect(77.5, 0, 15, 80)},
        {"inset, as wide as the widget, right to left",
         VStack({Text("abc").frame(wide), Text("d")}).padding(EdgeInsets::all(12)),
         LayoutDirection::rightToLeft, rect(0, 12, 170, 56)},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const auto widget = layout(given.content, {170, 80}, measurer, tenPoint(given.direction));
        ASSERT_EQ(widget.children.size(), 1U);
        EXPECT_EQ(at(widget, {0}).frame, given.placed);
    }
}

TEST(ViewLayout, ColoursAreMadeFromRgbValues) {
    const Color color = Color::rgb(0xFF368463);  // the top byte is ignored
    EXPECT_EQ(color, (Color{54 / 255.0, 132 / 255.0, 99 / 255.0, 1}));
    EXPECT_EQ(color.hex(), "#368463");
    EXPECT_EQ((Color{1.2, -0.5, 0.5, 1}).hex(), "#FF0080");
}

TEST(ViewLayout, TheDumpWritesEveryFieldThatApplies) {
    LaidOutView text{.type = "Text", .frame = rect(1, 2, 3.5, 4)};
    text.text = "\"hi\"";
    text.font = Font::system(TextStyle::caption2);
    text.lineLimit = 1;
    text.color = Color::rgb(0x368463);
    text.accessibilityLabel = "label";
    text.accessibilityValue = "value";
    LaidOutView root{.type = "Widget", .frame = rect(0, 0, 10, 20)};
    root.url = "oru://usage";
    root.children.push_back(text);
    EXPECT_EQ(dumpJson(root),
              R"({"type":"Widget","frame":{"x":0,"y":0,"width":10,"height":20},)"
              R"("url":"oru://usage","children":[{"type":"Text",)"
              R"("frame":{"x":1,"y":2,"width":3.5E0,"height":4},"text":"\"hi\"",)"
              R"("direction":"leftToRight","font":{"style":"caption2","size":10,)"
              R"("weight":"medium","design":"standard","monospacedDigit":false},"lineLimit":1,)"
              R"("color":"#368463","accessibilityLabel":"label","accessibilityValue":"value",)"
              R"("children":[]}]})");

    // A laid-out tree reads back with its shapes and clips.
    const FixedMetricsTextMeasurer measurer;
    const auto parsed = boost::json::parse(dumpJson(layout(meter(0.5), {100, 20}, measurer)));
    const auto& clip = parsed.at("children").at(0);
    EXPECT_EQ(clip.at("type"), "Clip");
    EXPECT_EQ(clip.at("clip"), "capsule");
    EXPECT_EQ(clip.at("frame").at("height").to_number<double>(), 5);
    const auto& track = clip.at("children").at(0).at("children").at(0);
    EXPECT_EQ(track.at("shape"), "capsule");
    EXPECT_EQ(track.at("color"), "#CCCCCC");
}

}  // namespace
}  // namespace oru::platform::views
