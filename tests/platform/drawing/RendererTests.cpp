#include "platform/drawing/FontSet.hpp"
#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/drawing/Renderer.hpp"
#include "platform/views/Layout.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <memory>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace oru::platform::views {
namespace {

using oru::testing::readFile;
using oru::testing::TemporaryDirectory;

// The preferred faces, pinned so that drawings do not depend on what else is installed. Loading
// them scans a few large files, so every test shares one set.
const Result<FontSet>& projectFonts() {
    static const Result<FontSet> fonts = FontSet::load(FontSet::preferredFiles(), "en");
    return fonts;
}

#define ASSERT_FONTS()                                                           \
    ASSERT_TRUE(projectFonts().has_value()) << describe(projectFonts().error()); \
    const FontSet& fonts = *projectFonts()

Color rgb(std::uint32_t value) {
    return Color{static_cast<double>((value >> 16) & 0xFF) / 255,
                 static_cast<double>((value >> 8) & 0xFF) / 255,
                 static_cast<double>(value & 0xFF) / 255, 1};
}

Pixel opaque(std::uint32_t value) {
    return Pixel{static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                 static_cast<std::uint8_t>(value), 255};
}

LaidOutView node(std::string type, Rect frame) {
    LaidOutView view;
    view.type = std::move(type);
    view.frame = frame;
    return view;
}

LaidOutView filled(std::string type, Rect frame, ShapeKind shape, std::uint32_t color) {
    LaidOutView view = node(std::move(type), frame);
    view.shape = shape;
    view.color = rgb(color);
    return view;
}

LaidOutView widget(Size size, std::uint32_t background) {
    LaidOutView root = node("Widget", Rect{{0, 0}, size});
    root.children.push_back(filled("Rectangle", root.frame, ShapeKind::rectangle, background));
    return root;
}

Font font(double size, FontWeight weight = FontWeight::regular) {
    Font result;
    result.size = size;
    result.weight = weight;
    return result;
}

// The family of the font that draws the first character of `text`.
std::string familyDrawing(const FontSet& fonts, const char* text, const Font& used = font(13)) {
    GObjectPtr<PangoContext> context = fonts.createContext(LayoutDirection::leftToRight);
    GObjectPtr<PangoLayout> layout = makeTextLayout(fonts, context.get(), {text, used});
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout.get(), 0);
    if (line == nullptr || line->runs == nullptr) return {};
    const auto* run = static_cast<const PangoGlyphItem*>(line->runs->data);
    FontDescriptionPtr description(pango_font_describe(run->item->analysis.font));
    return pango_font_description_get_family(description.get());
}

// --- Shapes and clipping ---

TEST(RendererTest, FillsTheWidgetBackgroundInBothSchemes) {
    ASSERT_FONTS();
    for (std::uint32_t background : {0xFAFAFAu, 0x26272Bu}) {
        SCOPED_TRACE(background);
        auto image = renderImage(widget({170, 170}, background), 2, fonts);
        EXPECT_TRUE(image) << describe(image.error());
        if (!image) continue;
        EXPECT_EQ(image->width, 340);
        EXPECT_EQ(image->height, 340);
        if (image->width != 340 || image->height != 340) continue;
        for (auto [x, y] : {std::pair{0, 0}, {339, 0}, {170, 170}, {0, 339}, {339, 339}}) {
            EXPECT_EQ(image->at(x, y), opaque(background)) << x << "," << y;
        }
    }
}

TEST(RendererTest, ClipsAProgressFillToItsCapsuleTrack) {
    ASSERT_FONTS();
    constexpr std::uint32_t track = 0x3A3B40;
    constexpr std::uint32_t fill = 0x34C759;
    struct Case {
        const char* name;
        double fillX;       // where the layout put the 40-point fill inside the 100-point track
        double fillProbe;   // a point inside the fill
        double trackProbe;  // a point of the track beyond the fill
        double cutCorner;   // the x of the fill's outer corner, outside the capsule
    };
    const Case cases[] = {
        {"left to right", 10, 12, 100, 10.25},
        {"right to left", 70, 108, 15, 109.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 100 x 5 track at (10, 7.5) in a transparent 120 x 20 drawing.
        LaidOutView capsule =
            filled("Capsule", Rect{{10, 7.5}, {100, 5}}, ShapeKind::capsule, track);
        capsule.clip = ShapeKind::capsule;
        capsule.children.push_back(
            filled("Rectangle", Rect{{c.fillX, 7.5}, {40, 5}}, ShapeKind::rectangle, fill));
        LaidOutView root = node("Widget", Rect{{0, 0}, {120, 20}});
        root.children.push_back(capsule);

        auto image = renderImage(root, 2, fonts);
        EXPECT_TRUE(image) << describe(image.error());
        if (!image) continue;
        auto pixel = [&](double x, double y) {
            return image->at(static_cast<int>(x * 2), static_cast<int>(y * 2));
        };
        EXPECT_EQ(pixel(c.fillProbe, 10), opaque(fill));
        EXPECT_EQ(pixel(c.trackProbe, 10), opaque(track));
        EXPECT_EQ(pixel(60, 2).alpha, 0) << "above the track";
        // The fill is a rectangle, but its corner at the track's rounded end is not drawn.
        EXPECT_EQ(pixel(c.cutCorner, 7.75).alpha, 0);
    }
}

// --- Text ---

// The bounds of the pixels that differ from the background, in pixels.
struct Ink {
    int count = 0;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

Ink inkOf(const Image& image, Pixel background) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) == background) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxX = std::max(ink.maxX, x);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

TEST(RendererTest, DrawsTextInsideItsFrameFromTheLeadingEdge) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    struct Case {
        const char* name;
        const char* text;
        LayoutDirection direction;
        bool atRight;
    };
    const Case cases[] = {
        {"left to right", "Quota 42%", LayoutDirection::leftToRight, false},
        {"right to left", "\u05DE\u05DB\u05E1\u05D4 42%", LayoutDirection::rightToLeft, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto measured =
            measurer.measure({c.text, font(13), std::nullopt, std::nullopt, c.direction});
        EXPECT_LT(measured.size.width, 100);
        if (measured.size.width >= 100) continue;
        // A frame of 200 points, twice as wide as the text, at (20, 20) in a white 240 x 60.
        LaidOutView text = node("Text", Rect{{20, 20}, {200, measured.size.height}});
        text.text = c.text;
        text.font = font(13);
        text.direction = c.direction;
        text.color = rgb(0x101010);
        LaidOutView root = widget({240, 60}, 0xFFFFFF);
        root.children.push_back(text);

        auto image = renderImage(root, 2, fonts);
        EXPECT_TRUE(image) << describe(image.error());
        if (!image) continue;
        Ink ink = inkOf(*image, opaque(0xFFFFFF));
        EXPECT_GT(ink.count, 50);
        EXPECT_GE(ink.minY, 40);
        EXPECT_LE(ink.maxY, static_cast<int>(2 * (20 + measured.size.height)));
        if (c.atRight) {
            EXPECT_GE(ink.minX, 2 * 120) << "the text starts at the frame's right edge";
            EXPECT_LE(ink.maxX, 2 * 220);
        } else {
            EXPECT_GE(ink.minX, 2 * 20);
            EXPECT_LE(ink.maxX, 2 * 120) << "the text starts at the frame's left edge";
        }
    }
}

// --- Measuring ---

TEST(PangoTextMeasurerTest, MeasuresNaturalWrappedAndCutText) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    const std::string longText = "Requests per five hours, resets tomorrow morning";
    auto oneLine = measurer.measure({"Quota", font(13)});
    auto longer = measurer.measure({longText, font(13)});
    EXPECT_GT(oneLine.size.width, 0);
    EXPECT_GT(longer.size.width, oneLine.size.width);
    EXPECT_EQ(longer.size.height, oneLine.size.height);
    EXPECT_EQ(longer.shown, longText);
    EXPECT_GT(measurer.measure({"Quota", font(22)}).size.width, oneLine.size.width);

    // Wide enough: the text's own width, not the proposal's.
    auto roomy = measurer.measure({longText, font(13), 1000.0, 1});
    EXPECT_EQ(roomy.size, longer.size);
    EXPECT_EQ(roomy.shown, longText);

    // Narrow without a limit: wrapped onto several lines, no wider than the proposal.
    auto wrapped = measurer.measure({longText, font(13), 80.0});
    EXPECT_LE(wrapped.size.width, 80);
    EXPECT_GE(wrapped.size.height, 3 * oneLine.size.height);
    EXPECT_EQ(wrapped.shown, longText);

    // Narrow with one line: that line, cut with an ellipsis after the start of the text.
    auto cut = measurer.measure({longText, font(13), 80.0, 1});
    EXPECT_LE(cut.size.width, 80);
    EXPECT_EQ(cut.size.height, oneLine.size.height);
    ASSERT_TRUE(cut.shown.ends_with("\u2026")) << cut.shown;
    std::string kept = cut.shown.substr(0, cut.shown.size() - std::string("\u2026").size());
    EXPECT_FALSE(kept.empty());
    EXPECT_TRUE(longText.starts_with(kept)) << cut.shown;
    // What is shown, drawn alone, is what was measured.
    EXPECT_EQ(measurer.measure({cut.shown, font(13)}).size.width, cut.size.width);
    // The renderer lays text out in the width that its measurement gave: the same lines, cut
    // at the same place.
    for (const MeasuredText& measured : {wrapped, cut}) {
        SCOPED_TRACE(measured.shown == longText ? "wrapped" : "cut to one line");
        auto again =
            measurer.measure({longText, font(13), measured.size.width,
                              measured.shown == longText ? std::nullopt : std::optional<int>(1)});
        EXPECT_EQ(again.size, measured.size);
        EXPECT_EQ(again.shown, measured.shown);
    }

    // Two lines: the first whole, the second cut.
    auto twoLines = measurer.measure({longText, font(13), 80.0, 2});
    EXPECT_EQ(twoLines.size.height, 2 * oneLine.size.height);
    EXPECT_TRUE(twoLines.shown.ends_with("\u2026"));
    EXPECT_GT(twoLines.shown.size(), cut.shown.size());
}

// A cut text answers no wider than it was offered, whatever its script and direction: what is
// left of an Arabic word takes other letter forms once it stands alone before the ellipsis, so
// the line as drawn is what must fit. Drawn in the width it answered, the text is shown as
// measured, not cut again.
TEST(PangoTextMeasurerTest, AOneLineTextNeverAnswersWiderThanOffered) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    const struct {
        const char* name;
        const char* text;
    } texts[] = {
        {"Latin", "Requests per five hours, resets tomorrow morning"},
        {"Arabic",
         "\u0627\u0644\u062D\u0635\u0629 \u0627\u0644\u0645\u062A\u0628\u0642\u064A\u0629 "
         "\u0644\u0645\u062F\u0629 \u062E\u0645\u0633 \u0633\u0627\u0639\u0627\u062A "
         "\u062A\u062A\u062C\u062F\u062F \u063A\u062F\u0627\u064B"},
        {"Arabic name",
         "\u0645\u062D\u0645\u062F\u0639\u0628\u062F\u0627\u0644\u0644\u0647"
         "\u0627\u0644\u0634\u0645\u0631\u064A\u0627\u0644\u062A\u0645\u064A"
         "\u0645\u064A"},
        {"Hebrew",
         "\u05D4\u05DE\u05DB\u05E1\u05D4 \u05E9\u05E0\u05D5\u05EA\u05E8\u05D4 "
         "\u05DC\u05D7\u05DE\u05E9 \u05E9\u05E2\u05D5\u05EA \u05DE\u05EA\u05D7"
         "\u05D3\u05E9\u05EA \u05DE\u05D7\u05E8"},
    };
    for (const auto& given : texts) {
        for (LayoutDirection direction :
             {LayoutDirection::leftToRight, LayoutDirection::rightToLeft}) {
            for (double width : {40.0, 72.0, 146.0}) {
                for (Font used : {font(13, FontWeight::bold), font(10)}) {
                    SCOPED_TRACE(::testing::Message()
                                 << given.name
                                 << (direction == LayoutDirection::rightToLeft
                                         ? ", right to left, "
                                         : ", left to right, ")
                                 << width << " points, " << used.size << " point font");
                    const MeasuredText cut =
                        measurer.measure({given.text, used, width, 1, direction});
                    EXPECT_LE(cut.size.width, width);
                    if (measurer.measure({given.text, used}).size.width > width) {
                        EXPECT_TRUE(cut.shown.ends_with("\u2026")) << cut.shown;
                    }
                    const MeasuredText drawn =
                        measurer.measure({cut.shown, used, cut.size.width, 1, direction});
                    EXPECT_EQ(drawn.shown, cut.shown);
                    EXPECT_EQ(drawn.size, cut.size);
                }
            }
        }
    }
}

// A value with line breaks in a one-line text stays one line high with the real fonts, in
// either direction, and what is drawn has no break left in it.
TEST(PangoTextMeasurerTest, AOneLineTextWithLineBreaksStaysOneLineHigh) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    const char* breaks[] = {"\n", "\r\n", "\r", "\u2028", "\u2029"};
    for (LayoutDirection direction : {LayoutDirection::leftToRight, LayoutDirection::rightToLeft}) {
        Environment environment;
        environment.font = font(13);
        environment.layoutDirection = direction;
        const std::string hebrew = "\u05E9\u05D1\u05D5\u05E2\u05D9";
        for (double width : {40.0, 146.0}) {
            // The same words on one line, a space between them.
            const LaidOutView oneLine = layoutView(Text("Weekly " + hebrew).lineLimit(1),
                                                   {width, 100}, measurer, environment);
            for (const char* lineBreak : breaks) {
                SCOPED_TRACE(::testing::Message() << ::testing::PrintToString(lineBreak) << " in "
                                                  << width << " points");
                const LaidOutView text =
                    layoutView(Text("Weekly" + std::string(lineBreak) + hebrew).lineLimit(1),
                               {width, 100}, measurer, environment);
                EXPECT_EQ(text.frame.size, oneLine.frame.size);
                EXPECT_EQ(text.text, oneLine.text);
                ASSERT_TRUE(text.text.has_value());
                EXPECT_EQ(text.text->find_first_of("\r\n"), std::string::npos) << *text.text;
                EXPECT_EQ(text.text->find("\u2028"), std::string::npos);
                EXPECT_EQ(text.text->find("\u2029"), std::string::npos);
            }
        }
    }
}

// Whether `offset` of `text` lies between two grapheme clusters.
bool isClusterBoundary(const std::string& text, std::size_t offset) {
    UErrorCode status = U_ZERO_ERROR;
    UText* utext =
        utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(text.size()), &status);
    std::unique_ptr<icu::BreakIterator> clusters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    clusters->setText(utext, status);
    const bool boundary =
        U_SUCCESS(status) && clusters->isBoundary(static_cast<std::int32_t>(offset));
    utext_close(utext);
    return boundary;
}

std::size_t clusterCount(const std::string& text) {
    std::size_t count = 0;
    for (std::size_t offset = 1; offset <= text.size(); ++offset) {
        if (isClusterBoundary(text, offset)) ++count;
    }
    return count;
}

// `unit` repeated to about `bytes` bytes.
std::string repeated(std::string_view unit, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + unit.size());
    while (text.size() < bytes) text += unit;
    return text;
}

// Of a text of two million bytes, the one-line and the wrapped layouts hold what the layouts of
// a beginning far longer than the line show, cut at the same place: only that beginning is laid
// out, it ends between two clusters, and a cut line still ends with the ellipsis, in
// right-to-left text too.
TEST(PangoTextMeasurerTest, OfALongTextOnlyTheBeginningThatCanShowIsLaidOut) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    const std::string ellipsis = "\u2026";
    const struct {
        const char* name;
        std::string unit;  // one word or cluster, repeated
        LayoutDirection direction;
    } cases[] = {
        {"Latin words", "lorem ipsum ", LayoutDirection::leftToRight},
        {"Hebrew, Latin and digits, right to left", "\u05E9\u05DC\u05D5\u05DD world 123 ",
         LayoutDirection::rightToLeft},
        {"Hebrew and Latin, left to right", "\u05E9\u05DC\u05D5\u05DD world ",
         LayoutDirection::leftToRight},
        {"letters under seven combining marks", "a\u0301\u0302\u0303\u0304\u0305\u0306\u0307",
         LayoutDirection::leftToRight},
        {"flags of two regional indicators", "\U0001F1E9\U0001F1EA", LayoutDirection::leftToRight},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const std::string huge = repeated(given.unit, 2'000'000);
        // About 250 clusters: far more than the line holds, too few to be cut before layout.
        const std::string shorter =
            repeated(given.unit, 250 / clusterCount(given.unit) * given.unit.size());
        const Size widget{170, 170};

        TextLayoutRequest oneLine{huge, font(10), 120.0, 1, given.direction, widget};
        const MeasuredText cut = measurer.measure(oneLine);
        EXPECT_TRUE(cut.shown.ends_with(ellipsis));
        if (!cut.shown.ends_with(ellipsis)) continue;
        const std::string kept = cut.shown.substr(0, cut.shown.size() - ellipsis.size());
        EXPECT_TRUE(huge.starts_with(kept));
        EXPECT_TRUE(isClusterBoundary(huge, kept.size()));
        oneLine.text = shorter;
        const MeasuredText shortCut = measurer.measure(oneLine);
        EXPECT_EQ(cut.shown, shortCut.shown);
        EXPECT_EQ(cut.size, shortCut.size);

        // Without a limit, the lines run past the bottom of the widget, and no further.
        const MeasuredText wrapped =
            measurer.measure({huge, font(10), 120.0, std::nullopt, given.direction, widget});
        EXPECT_GE(wrapped.size.height, widget.height);
        EXPECT_LT(wrapped.shown.size(), huge.size() / 10);
        EXPECT_TRUE(huge.starts_with(wrapped.shown));
        EXPECT_TRUE(isClusterBoundary(huge, wrapped.shown.size()));
    }
}

// Characters without width hold more than any estimate of what fits, and a letter under a
// million combining marks is cut within: a text cut before its end still shows that it goes on.
TEST(PangoTextMeasurerTest, ATextCutBeforeItsEndAlwaysEndsWithAnEllipsis) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"zero-width spaces", repeated("\u200B", 2'000'000) + "hidden"},
        {"a letter under a million marks", "a" + repeated("\u0301", 2'000'000)},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const MeasuredText measured = measurer.measure(
            {given.text, font(10), 120.0, 1, LayoutDirection::leftToRight, Size{170, 170}});
        EXPECT_TRUE(measured.shown.ends_with("\u2026"));
        EXPECT_LT(measured.shown.size(), 20'000U);
        EXPECT_TRUE(given.text.starts_with(
            measured.shown.substr(0, measured.shown.size() - std::string("\u2026").size())));
    }
}

TEST(PangoTextMeasurerTest, MonospacedDigitsHaveEqualWidths) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    Font proportional = font(13);
    Font tabular = proportional;
    tabular.monospacedDigit = true;
    EXPECT_NE(measurer.measure({"1111", proportional}).size.width,
              measurer.measure({"0000", proportional}).size.width);
    EXPECT_EQ(measurer.measure({"1111", tabular}).size.width,
              measurer.measure({"0000", tabular}).size.width);
}

// The large figure's face, the rounded medium one, has no equal-width digits of its own.
TEST(PangoTextMeasurerTest, TheRoundedFiguresKeepTheirWidthAsTheirDigitsChange) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    Font figure = font(40, FontWeight::medium);
    figure.design = FontDesign::rounded;
    figure.monospacedDigit = true;
    const double width = measurer.measure({"11%", figure}).size.width;
    for (const char* text : {"88%", "10%", "47%", "00%"}) {
        SCOPED_TRACE(text);
        EXPECT_DOUBLE_EQ(measurer.measure({text, figure}).size.width, width);
    }
    // The digits are widened, not replaced: the figure is still drawn in the rounded face, and
    // a figure without equal-width digits is narrower where its digits are.
    EXPECT_EQ(familyDrawing(fonts, "11%", figure), "Quicksand Medium");
    Font proportional = figure;
    proportional.monospacedDigit = false;
    EXPECT_LT(measurer.measure({"11%", proportional}).size.width, width);

    // What is measured is what is drawn: the ink of "1" stands in the middle of its wider cell.
    LaidOutView root = widget({120, 60}, 0xFFFFFF);
    LaidOutView text = node("Text", Rect{{0, 0}, {width, 50}});
    text.text = "11%";
    text.font = figure;
    text.color = rgb(0x000000);
    root.children.push_back(text);
    auto image = renderImage(root, 1, fonts);
    ASSERT_TRUE(image) << describe(image.error());
    const Ink ink = inkOf(*image, opaque(0xFFFFFF));
    ASSERT_GT(ink.count, 0);
    EXPECT_GT(ink.minX, 4);
    EXPECT_LE(ink.maxX, width + 1);
}

TEST(PangoTextMeasurerTest, EveryScriptOfTheStringTablesHasGlyphs) {
    ASSERT_FONTS();
    struct Case {
        const char* text;
        LayoutDirection direction;
        FontDesign design;
    };
    const Case cases[] = {
        {"Kontingent \u00FCbrig", LayoutDirection::leftToRight, FontDesign::standard},
        {"\u041E\u0441\u0442\u0430\u043B\u043E\u0441\u044C", LayoutDirection::leftToRight,
         FontDesign::standard},
        {"\u041E\u0441\u0442\u0430\u043B\u043E\u0441\u044C 42%", LayoutDirection::leftToRight,
         FontDesign::rounded},
        {"\u03A5\u03C0\u03CC\u03BB\u03BF\u03B9\u03C0\u03BF", LayoutDirection::leftToRight,
         FontDesign::standard},
        {"\u0627\u0644\u062D\u0635\u0629 \u0664\u0662\u066A", LayoutDirection::rightToLeft,
         FontDesign::standard},
        {"\u05DE\u05DB\u05E1\u05D4", LayoutDirection::rightToLeft, FontDesign::rounded},
        {"\u6B8B\u308A\u306E\u30AF\u30A9\u30FC\u30BF", LayoutDirection::leftToRight,
         FontDesign::standard},
        {"\u5269\u4F59\u914D\u989D", LayoutDirection::leftToRight, FontDesign::standard},
        {"\uB0A8\uC740 \uD560\uB2F9\uB7C9", LayoutDirection::leftToRight, FontDesign::standard},
    };
    PangoTextMeasurer measurer(fonts);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Font used = font(13);
        used.design = c.design;
        TextLayoutRequest request{c.text, used, std::nullopt, std::nullopt, c.direction};
        EXPECT_GT(measurer.measure(request).size.width, 0);
        GObjectPtr<PangoContext> context = fonts.createContext(c.direction);
        GObjectPtr<PangoLayout> layout = makeTextLayout(fonts, context.get(), request);
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0);
    }
}

TEST(FontSetTest, HanCharactersTakeTheFormsOfTheReadersRegion) {
    ASSERT_FONTS();
    const std::pair<const char*, const char*> cases[] = {
        {"ja", "Noto Sans CJK JP"},
        {"ko-KR", "Noto Sans CJK KR"},
        {"zh-Hans", "Noto Sans CJK SC"},
        {"zh_CN.UTF-8", "Noto Sans CJK SC"},
        {"zh-Hant", "Noto Sans CJK TC"},
        {"zh-TW", "Noto Sans CJK TC"},
        {"zh-Hant-HK", "Noto Sans CJK HK"},
        {"en", "Noto Sans CJK JP"},
        // Without a script, the region says which forms; with one, the script does.
        {"zh_TW.UTF-8", "Noto Sans CJK TC"},
        {"zh-MO", "Noto Sans CJK HK"},
        {"zh-Hans-HK", "Noto Sans CJK SC"},
        {"und", "Noto Sans CJK JP"},
    };
    for (auto [language, family] : cases) {
        SCOPED_TRACE(language);
        EXPECT_EQ(familyDrawing(fonts.withLanguage(language), "\u76F4"), family);
    }
    EXPECT_EQ(familyDrawing(fonts, "Q"), "Inter");
}

// The widget's own language, and the snapshot's, reach the text: a Han character shared by
// Chinese and Japanese is drawn in the reader's forms.
TEST(RendererTest, DrawsEachTextInTheFormsOfItsLanguage) {
    ASSERT_FONTS();
    PangoTextMeasurer measurer(fonts);
    auto drawn = [&](const char* language) {
        // 直 and 骨 differ in their strokes between Simplified Chinese and Japanese.
        const TextLayoutRequest request{
            "\u76F4\u9AA8", font(30), std::nullopt, std::nullopt, LayoutDirection::leftToRight,
            std::nullopt,   language};
        LaidOutView root = widget({80, 50}, 0xFFFFFF);
        LaidOutView text = node("Text", Rect{{0, 0}, measurer.measure(request).size});
        text.text = request.text;
        text.font = request.font;
        text.color = rgb(0x000000);
        text.language = language;
        root.children.push_back(text);
        auto image = renderImage(root, 1, fonts);
        EXPECT_TRUE(image) << describe(image.error());
        return image ? image->pixels : std::vector<Pixel>{};
    };
    // Compared whole; a failure would print every pixel.
    EXPECT_TRUE(drawn("zh-Hans") != drawn("ja"));
    EXPECT_TRUE(drawn("zh-Hans") == drawn("zh_CN.UTF-8"));
    // A text of no language of its own takes the set's, English here, whose Han forms are
    // the Japanese ones.
    EXPECT_TRUE(drawn("") == drawn("ja"));
}

// Every script the system has a face for draws, past the preferred faces: the system's own
// configuration finds one for each character.
TEST(FontSetTest, TheSystemsFacesDrawEveryScript) {
    const auto system = FontSet::load("en");
    ASSERT_TRUE(system) << describe(system.error());
    const std::pair<const char*, LayoutDirection> cases[] = {
        {"\u0E42\u0E04\u0E27\u0E15\u0E32\u0E04\u0E07\u0E40\u0E2B\u0E25\u0E37\u0E2D",
         LayoutDirection::leftToRight},  // Thai
        {"\u0936\u0947\u0937 \u0915\u094B\u091F\u093E",
         LayoutDirection::leftToRight},  // Devanagari
        {"build-\U0001F680 \U0001F525\U0001F600 \u2764\uFE0F",
         LayoutDirection::leftToRight},  // emoji
        {"\u5269\u4F59\u914D\u989D \u6B8B\u308A \uB0A8\uC740",
         LayoutDirection::leftToRight},  // CJK
        {"\u0627\u0644\u062D\u0635\u0629 \u0627\u0644\u0645\u062A\u0628\u0642\u064A\u0629",
         LayoutDirection::rightToLeft},  // Arabic
        {"\u0540\u0561\u0575\u0565\u0580\u0565\u0576 \u10E5\u10D0\u10E0\u10D7\u10E3\u10DA\u10D8",
         LayoutDirection::leftToRight},  // Armenian, Georgian
    };
    for (FontDesign design : {FontDesign::standard, FontDesign::rounded}) {
        for (auto [text, direction] : cases) {
            SCOPED_TRACE(text);
            Font used = font(13, FontWeight::medium);
            used.design = design;
            GObjectPtr<PangoContext> context = system->createContext(direction);
            GObjectPtr<PangoLayout> layout = makeTextLayout(
                *system, context.get(), {text, used, std::nullopt, std::nullopt, direction});
            EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout.get()), 0);
        }
    }
}

// Without a preferred face, the system's sans-serif face takes its role, and the set says so.
TEST(FontSetTest, AMissingPreferredFaceIsReplacedAndNamed) {
    std::vector<FontFile> files;
    for (const FontFile& file : FontSet::preferredFiles()) {
        if (file.package != "fonts-inter") files.push_back(file);
    }
    files.push_back({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "fonts-dejavu-core"});
    auto substituted = FontSet::load(files, "en");
    ASSERT_TRUE(substituted) << describe(substituted.error());
    ASSERT_EQ(substituted->substitutions().size(), 1U);
    const std::string& said = substituted->substitutions().front();
    EXPECT_NE(said.find("\"Inter\""), std::string::npos) << said;
    EXPECT_NE(said.find("fonts-inter"), std::string::npos) << said;
    const std::string used = familyDrawing(*substituted, "Q");
    EXPECT_NE(used, "Inter");
    EXPECT_NE(said.find("\"" + used + "\""), std::string::npos) << said;
    EXPECT_EQ(familyDrawing(*substituted, "Q",
                            [] {
                                Font figure = font(13, FontWeight::medium);
                                figure.design = FontDesign::rounded;
                                return figure;
                            }()),
              "Quicksand Medium");

    // The preferred faces all there: nothing to say.
    ASSERT_FONTS();
    EXPECT_TRUE(fonts.substitutions().empty());
}

// The pinned set takes the faces of installed files from the system's font caches. Links to the
// same files in a folder of their own are in no cache, so their faces are scanned from the files;
// both sets draw every face alike, to the byte.
TEST(FontSetTest, FacesFromTheCachesDrawAsFacesScannedFromTheFiles) {
    ASSERT_FONTS();
    TemporaryDirectory directory;
    std::vector<FontFile> links;
    for (const FontFile& file : FontSet::preferredFiles()) {
        links.push_back({directory.path() / file.path.filename(), file.package});
        std::filesystem::create_symlink(file.path, links.back().path);
    }
    auto scanned = FontSet::load(links, "en");
    ASSERT_TRUE(scanned) << describe(scanned.error());

    struct Line {
        const char* text;
        FontWeight weight;
        FontDesign design;
        const char* language;
    };
    const Line lines[] = {
        {"Quota 42% left", FontWeight::regular, FontDesign::standard, ""},
        {"Quota 42% left", FontWeight::medium, FontDesign::standard, ""},
        {"Quota 42% left", FontWeight::semibold, FontDesign::standard, ""},
        {"Quota 42% left", FontWeight::bold, FontDesign::standard, ""},
        {"73% \u0416\u03A9", FontWeight::regular, FontDesign::rounded, ""},
        {"73% \u0416\u03A9", FontWeight::medium, FontDesign::rounded, ""},
        {"73% \u0416\u03A9", FontWeight::bold, FontDesign::rounded, ""},
        {"\u0627\u0644\u062D\u0635\u0629 \u05DE\u05DB\u05E1\u05D4", FontWeight::regular,
         FontDesign::standard, "ar"},
        {"\u0627\u0644\u062D\u0635\u0629 \u05DE\u05DB\u05E1\u05D4", FontWeight::bold,
         FontDesign::standard, "he"},
        {"\u76F4\u9AA8 \uD55C\uAD6D", FontWeight::regular, FontDesign::standard, "ja"},
        {"\u76F4\u9AA8 \uD55C\uAD6D", FontWeight::bold, FontDesign::standard, "zh-Hant"},
        {"\u76F4\u9AA8 \uD55C\uAD6D", FontWeight::regular, FontDesign::standard, "ko"},
    };
    auto drawn = [&](const FontSet& set) {
        LaidOutView root = widget({220, 22.0 * std::size(lines)}, 0xFFFFFF);
        double y = 0;
        for (const Line& line : lines) {
            LaidOutView text = node("Text", Rect{{0, y}, {220, 22}});
            text.text = line.text;
            Font used = font(15, line.weight);
            used.design = line.design;
            text.font = used;
            text.language = line.language;
            text.color = rgb(0x000000);
            root.children.push_back(text);
            y += 22;
        }
        auto image = renderImage(root, 2, set);
        EXPECT_TRUE(image) << describe(image.error());
        return image ? image->pixels : std::vector<Pixel>{};
    };
    // Compared whole; a failure would print every pixel.
    EXPECT_TRUE(drawn(fonts) == drawn(*scanned));
}

TEST(FontSetTest, NoFaceAtAllIsAnError) {
    auto fonts = FontSet::load(std::span<const FontFile>{}, "en");
    ASSERT_FALSE(fonts);
    EXPECT_EQ(fonts.error().code, static_cast<long>(FontError::noFace));
}

TEST(FontSetTest, AMissingOrUnreadableFontFileIsAnErrorNamingItsPackage) {
    TemporaryDirectory directory;
    oru::testing::writeFile(directory / "Oru-Text.otf", "no font in here\n");
    struct Case {
        std::filesystem::path path;
        const char* said;
    };
    const Case cases[] = {
        {"/nonexistent/Oru-Missing.otf", "is missing"},
        {directory / "Oru-Text.otf", "is not a readable font"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::vector<FontFile> files = FontSet::preferredFiles();
        files.push_back({c.path, "fonts-oru-missing"});
        auto fonts = FontSet::load(files, "en");
        ASSERT_FALSE(fonts);
        EXPECT_EQ(fonts.error().domain, fontErrorDomain);
        EXPECT_EQ(fonts.error().code, static_cast<long>(FontError::missingFontFile));
        const std::string& description = fonts.error().description;
        EXPECT_NE(description.find("\"" + c.path.string() + "\" " + c.said), std::string::npos)
            << description;
        EXPECT_NE(description.find("fonts-oru-missing"), std::string::npos) << description;
    }
}

// --- Files ---

TEST(RendererFileTest, SvgIsALinkToTheWidgetsUrl) {
    ASSERT_FONTS();
    TemporaryDirectory directory;
    LaidOutView root = widget({364, 170}, 0xFAFAFA);
    LaidOutView text = node("Text", Rect{{16, 16}, {100, 20}});
    text.text = "Quota";
    text.font = font(13);
    root.children.push_back(text);
    root.url = "oru-quota://report?id=studio/alpha&window=\"5h\"";

    ASSERT_TRUE(renderSvg(root, directory / "widget.svg", fonts));
    std::string document = readFile(directory / "widget.svg");
    EXPECT_TRUE(document.starts_with("<?xml") || document.starts_with("<svg"));
    EXPECT_NE(document.find("viewBox=\"0 0 364 170\""), std::string::npos) << document;
    EXPECT_NE(document.find("xmlns:xlink=\"http://www.w3.org/1999/xlink\""), std::string::npos);
    const std::string escaped = "oru-quota://report?id=studio/alpha&amp;window=&quot;5h&quot;";
    std::size_t link = document.find("<a xlink:href=\"" + escaped + "\" href=\"" + escaped + "\">");
    ASSERT_NE(link, std::string::npos) << document;
    // The link holds the whole drawing: it opens right after the root element's start tag and
    // closes right before its end.
    EXPECT_EQ(document.find('>', document.find("<svg")) + 2, link);
    EXPECT_TRUE(document.ends_with("</a>\n</svg>\n")) << document.substr(document.size() - 40);

    root.url.reset();
    auto unlinked = svgDocument(root, fonts);
    ASSERT_TRUE(unlinked);
    EXPECT_EQ(unlinked->find("<a "), std::string::npos);
}

TEST(RendererFileTest, PngIsWrittenWholeOrNotAtAll) {
    ASSERT_FONTS();
    TemporaryDirectory directory;
    LaidOutView root = widget({170, 170}, 0x26272B);

    ASSERT_TRUE(renderPng(root, 2, directory / "widget.png", fonts));
    std::string bytes = readFile(directory / "widget.png");
    EXPECT_TRUE(bytes.starts_with("\x89PNG\r\n\x1A\n"));

    auto missing = renderPng(root, 2, directory / "missing" / "widget.png", fonts);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().domain, posixErrorDomain);
    EXPECT_FALSE(std::filesystem::exists(directory / "missing"));
    auto entries = std::distance(std::filesystem::directory_iterator(directory.path()),
                                 std::filesystem::directory_iterator());
    EXPECT_EQ(entries, 1) << "only widget.png";

    auto empty =
        renderPng(node("Widget", Rect{{0, 0}, {0, 170}}), 2, directory / "empty.png", fonts);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().code, static_cast<long>(RenderError::invalidSize));
    EXPECT_FALSE(std::filesystem::exists(directory / "empty.png"));
}

cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// The pixels of a PNG file as Cairo's reader gives them, premultiplied.
std::vector<std::uint8_t> decodedPixels(const std::string& png) {
    struct Reader {
        const std::string& bytes;
        std::size_t at = 0;
    } reader{png};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto& from = *static_cast<Reader*>(closure);
            if (from.bytes.size() - from.at < length) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, from.bytes.data() + from.at, length);
            from.at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader);
    std::vector<std::uint8_t> pixels;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int rows = cairo_image_surface_get_height(surface);
        pixels.assign(data, data + static_cast<std::ptrdiff_t>(
                                       cairo_image_surface_get_stride(surface) * rows));
    }
    cairo_surface_destroy(surface);
    return pixels;
}

// Premultiplied pixels of no pattern at all, opaque or not: they pack poorly.
PremultipliedImage noise(int width, int height, bool opaque) {
    PremultipliedImage image{.width = width, .height = height, .stride = width * 4, .bytes = {}};
    std::uint32_t state = 12345;
    for (int index = 0; index < width * height; ++index) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t alpha = opaque ? 255 : (state >> 24);
        for (const int shift : {0, 8, 16}) {
            image.bytes.push_back(
                static_cast<std::uint8_t>(((state >> shift) & 0xFFu) * alpha / 255));
        }
        image.bytes.push_back(static_cast<std::uint8_t>(alpha));
    }
    return image;
}

// The PNG encoding is the renderer's own: a file read back gives exactly the pixels that
// Cairo's own PNG writer gives for the same image: an opaque widget (written as RGB), a drawing
// with transparent and partly covered pixels (RGBA, the colour unpremultiplied), and noise,
// which deflates to more than the room first set aside for it.
TEST(RendererFileTest, PngHoldsThePixelsThatCairosWriterWrites) {
    ASSERT_FONTS();
    LaidOutView opaqueWidget = widget({170, 170}, 0x26272B);
    LaidOutView transparent = node("Widget", Rect{{0, 0}, {170, 170}});
    for (LaidOutView* root : {&opaqueWidget, &transparent}) {
        root->children.push_back(
            filled("Capsule", Rect{{10.3, 20.6}, {120.4, 7.3}}, ShapeKind::capsule, 0x3A86FF));
        LaidOutView text = node("Text", Rect{{12, 40}, {150, 40}});
        text.text = "Quota 42% \u2318";
        text.font = font(17);
        text.color = Color{0.9, 0.2, 0.4, 0.6};
        root->children.push_back(text);
    }
    std::vector<std::pair<std::string, PremultipliedImage>> images;
    for (const auto& [name, root] :
         {std::pair{"opaque", &opaqueWidget}, {"transparent", &transparent}}) {
        auto image = renderPremultiplied(*root, 1.5, fonts);
        ASSERT_TRUE(image);
        images.emplace_back(name, std::move(*image));
    }
    images.emplace_back("opaque noise", noise(97, 61, true));
    images.emplace_back("transparent noise", noise(97, 61, false));
    for (auto& [name, image] : images) {
        SCOPED_TRACE(name);
        auto ours = encodePng(image);
        ASSERT_TRUE(ours) << describe(ours.error());
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            image.bytes.data(), CAIRO_FORMAT_ARGB32, image.width, image.height, image.stride);
        std::string cairos;
        ASSERT_EQ(cairo_surface_write_to_png_stream(surface, appendTo, &cairos),
                  CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(surface);
        const std::vector<std::uint8_t> expected = decodedPixels(cairos);
        ASSERT_FALSE(expected.empty());
        EXPECT_TRUE(decodedPixels(*ours) == expected);
    }
}

}  // namespace
}  // namespace oru::platform::views
