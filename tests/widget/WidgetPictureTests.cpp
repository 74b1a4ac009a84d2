// The widget drawn for real, with the project's fonts: the pixels where the layout put the
// background and the meter, and how far the drawn colours stand apart in each contrast.

#include "widget/views/QuotaWidgetView.hpp"

#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/drawing/Renderer.hpp"
#include "platform/views/Layout.hpp"

#include "support/LaidOutTexts.hpp"
#include "support/Pixels.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace oru {
namespace {

namespace views = oru::platform::views;
using platform::Date;
using platform::Seconds;

constexpr double now = 1767225660;  // 2026-01-01T00:01:00Z
constexpr double scale = 2;

views::Pixel pixelOf(std::uint32_t rgb) {
    return views::Pixel{static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                        static_cast<std::uint8_t>(rgb), 255};
}

struct Drawn {
    views::LaidOutView tree;
    views::Image image;

    // The pixel under a point of the widget.
    [[nodiscard]] views::Pixel at(double x, double y) const {
        return image.at(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }
};

const views::FontSet& fonts() {
    static const auto fonts = views::FontSet::load(views::FontSet::preferredFiles(), "en");
    EXPECT_TRUE(fonts.has_value());
    return *fonts;
}

views::LaidOutView layOut(
    const QuotaSnapshot& snapshot, views::ColorScheme scheme, platform::WidgetFamily family,
    views::ColorSchemeContrast contrast = views::ColorSchemeContrast::standard) {
    const platform::WidgetRenderingEnvironment environment{
        .widgetFamily = family,
        .colorScheme = scheme,
        .colorSchemeContrast = contrast,
        .mainBundle = platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR),
        .preferredLanguages = {"en"},
        .timeZone = platform::TimeZone{"UTC"},
    };
    const views::PangoTextMeasurer measurer(fonts());
    return views::layout(
        QuotaWidgetView{QuotaEntry{Date{Seconds{now}}, snapshot}}.body(environment),
        platform::displaySize(environment.widgetFamily), measurer);
}

Drawn draw(const QuotaSnapshot& snapshot, views::ColorScheme scheme,
           platform::WidgetFamily family = platform::WidgetFamily::systemMedium) {
    auto tree = layOut(snapshot, scheme, family);
    auto image = views::renderImage(tree, scale, fonts());
    EXPECT_TRUE(image.has_value());
    return Drawn{std::move(tree), std::move(*image)};
}

QuotaSnapshot snapshotOf(std::vector<QuotaReport> reports, std::string locale) {
    return QuotaSnapshot{.updatedAt = 1767225600000,
                         .reports = std::move(reports),
                         .hostCount = 1,
                         .locale = std::move(locale)};
}

Drawn draw(double remainingPct, std::string locale, views::ColorScheme scheme) {
    return draw(
        snapshotOf({QuotaReport{.id = "r",
                                .hostName = "host",
                                .providerName = "Alpha",
                                .status = "available",
                                .windows = {QuotaWindow{
                                    .id = "w", .label = "Week", .remainingPct = remainingPct}}}},
                   std::move(locale)),
        scheme);
}

// The columns of pixels that differ from the background, from the leftmost to the rightmost,
// in points; none when the picture is blank.
std::optional<std::pair<double, double>> inkColumns(const Drawn& drawn, views::Pixel background) {
    std::optional<std::pair<int, int>> found;
    for (int y = 0; y < drawn.image.height; ++y) {
        for (int x = 0; x < drawn.image.width; ++x) {
            if (drawn.image.at(x, y) == background) continue;
            found = found ? std::pair{std::min(found->first, x), std::max(found->second, x + 1)}
                          : std::pair{x, x + 1};
        }
    }
    if (!found) return std::nullopt;
    return std::pair{found->first / scale, found->second / scale};
}

const views::LaidOutView& meterOf(const views::LaidOutView& tree) {
    const auto meters = testing::nodesOfType(tree, "ProgressView");
    EXPECT_EQ(meters.size(), 1U);
    return *meters.front();
}

const views::LaidOutView& meterOf(const Drawn& drawn) {
    return meterOf(drawn.tree);
}

TEST(WidgetPicture, BackgroundOfEachScheme) {
    EXPECT_EQ(draw(50, "en", views::ColorScheme::light).at(2, 168), pixelOf(0xFAFAFA));
    EXPECT_EQ(draw(50, "en", views::ColorScheme::dark).at(362, 2), pixelOf(0x26272B));
}

TEST(WidgetPicture, MeterFillsFromTheLeadingEdge) {
    const struct {
        const char* locale;
        double remaining;
        std::uint32_t fill;
        bool fromRight;
    } cases[] = {
        {"en", 50, 0x368463, false},
        {"en", 10, 0xB36721, false},
        {"ar", 50, 0x368463, true},
        {"he", 10, 0xB36721, true},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.locale);
        const Drawn drawn = draw(given.remaining, given.locale, views::ColorScheme::light);
        const views::Rect meter = meterOf(drawn).frame;
        const double middle = meter.minY() + meter.size.height / 2;
        const double filled = meter.size.width * given.remaining / 100;
        // A point inside the fill near the leading end, and one in the track near the other.
        const double inFill =
            given.fromRight ? meter.maxX() - filled / 2 : meter.minX() + filled / 2;
        const double inTrack = given.fromRight ? meter.minX() + 10 : meter.maxX() - 10;
        EXPECT_EQ(drawn.at(inFill, middle), pixelOf(given.fill));
        EXPECT_EQ(drawn.at(inTrack, middle), pixelOf(0xEEEFF1));
    }
}

// The empty state's texts stand at the leading edge inside the 12-point inset, in the middle of
// the widget's height: their ink ends at x = 158 right to left and starts at x = 12 left to
// right.
TEST(WidgetPicture, TheSmallEmptyStateStandsAtTheLeadingEdge) {
    for (const char* locale : {"ar", "he", "en"}) {
        SCOPED_TRACE(locale);
        const bool rightToLeft = std::string_view(locale) != "en";
        const Drawn drawn = draw(snapshotOf({}, locale), views::ColorScheme::light,
                                 platform::WidgetFamily::systemSmall);
        const auto texts = testing::nodesOfType(drawn.tree, "Text");
        ASSERT_EQ(texts.size(), 2U);
        for (const views::LaidOutView* text : texts) {
            SCOPED_TRACE(text->text.value_or(""));
            if (rightToLeft) {
                EXPECT_DOUBLE_EQ(text->frame.maxX(), 170 - 12);
            } else {
                EXPECT_DOUBLE_EQ(text->frame.minX(), 12);
            }
        }
        EXPECT_NEAR(texts[0]->frame.minY() + texts[1]->frame.maxY(), 170, 1);
        const auto ink = inkColumns(drawn, pixelOf(0xFAFAFA));
        ASSERT_TRUE(ink.has_value());
        if (rightToLeft) {
            EXPECT_LE(ink->second, 170 - 12);
            EXPECT_GE(ink->second, 170 - 12 - 2);
        } else {
            EXPECT_GE(ink->first, 12);
            EXPECT_LE(ink->first, 12 + 2);
        }
    }
}

// A column shorter than the small widget stands in the middle of its height, as the platform
// places a root view's content, and spans its width; it starts at the leading edge inside the
// inset.
TEST(WidgetPicture, TheSmallWidgetsColumnStandsInTheMiddleOfItsHeight) {
    const QuotaReport balance{
        .id = "b",
        .hostName = "host",
        .providerName = "Beta",
        .status = "available",
        .balances = {QuotaBalance{.id = "c", .label = "Credit", .remaining = 12.5, .unit = "usd"}}};
    QuotaReport unavailable = balance;
    unavailable.status = "error";
    unavailable.balances.clear();
    QuotaReport noQuota = unavailable;
    noQuota.status = "available";
    const struct {
        const char* name;
        QuotaReport report;
    } cases[] = {{"balance", balance}, {"unavailable", unavailable}, {"no quota", noQuota}};
    for (const auto& given : cases) {
        for (const char* locale : {"en", "ar"}) {
            SCOPED_TRACE(::testing::Message() << given.name << " in " << locale);
            QuotaSnapshot snapshot = snapshotOf({given.report}, locale);
            snapshot.pinnedId = given.report.id;
            const Drawn drawn =
                draw(snapshot, views::ColorScheme::light, platform::WidgetFamily::systemSmall);
            ASSERT_EQ(drawn.tree.children.size(), 2U);
            const views::Rect content = drawn.tree.children[1].frame;
            EXPECT_LT(content.size.height, 170 - 24);
            EXPECT_DOUBLE_EQ(content.minY() + content.maxY(), 170);
            EXPECT_DOUBLE_EQ(content.minX(), 0);
            EXPECT_DOUBLE_EQ(content.size.width, 170);
            const views::LaidOutView* name = testing::textNode(drawn.tree, "Beta");
            ASSERT_NE(name, nullptr);
            if (std::string_view(locale) == "ar") {
                EXPECT_DOUBLE_EQ(name->frame.maxX(), 170 - 12);
            } else {
                EXPECT_DOUBLE_EQ(name->frame.minX(), 12);
            }
        }
    }
}

// WCAG 2's relative luminance of an opaque pixel as a PNG is read back (0xAARRGGBB).
double relativeLuminance(std::uint32_t pixel) {
    const auto linear = [pixel](int shift) {
        const double component = static_cast<double>((pixel >> shift) & 0xFFU) / 255.0;
        return component <= 0.04045 ? component / 12.92
                                    : std::pow((component + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(16) + 0.7152 * linear(8) + 0.0722 * linear(0);
}

// WCAG 2's contrast ratio of two opaque pixels, from 1 to 21.
double contrastRatio(std::uint32_t one, std::uint32_t other) {
    const double a = relativeLuminance(one);
    const double b = relativeLuminance(other);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The widget drawn as the service writes it, a PNG file read back; at four pixels a point, so
// that a small text's strokes have pixels of their full colour.
struct Picture {
    static constexpr double scale = 4;

    views::LaidOutView tree;
    testing::Pixels pixels;

    // The pixel under a point of the widget.
    [[nodiscard]] std::uint32_t at(double x, double y) const {
        return pixels.at(static_cast<int>(x * scale), static_cast<int>(y * scale));
    }

    // Of the pixels inside a node's frame, the one standing furthest apart from `background`:
    // in a text's frame, the text's own colour.
    [[nodiscard]] std::uint32_t inkOf(const views::LaidOutView& node,
                                      std::uint32_t background) const {
        std::uint32_t ink = background;
        const views::Rect frame = node.frame;
        for (int y = static_cast<int>(frame.minY() * scale);
             y < static_cast<int>(frame.maxY() * scale); ++y) {
            for (int x = static_cast<int>(frame.minX() * scale);
                 x < static_cast<int>(frame.maxX() * scale); ++x) {
                if (contrastRatio(pixels.at(x, y), background) > contrastRatio(ink, background)) {
                    ink = pixels.at(x, y);
                }
            }
        }
        return ink;
    }
};

Picture drawPng(double remainingPct, views::ColorScheme scheme, views::ColorSchemeContrast contrast,
                platform::WidgetFamily family) {
    const QuotaSnapshot snapshot = snapshotOf(
        {QuotaReport{
            .id = "r",
            .hostName = "build-host.example",
            .providerName = "Alpha",
            .status = "available",
            .windows = {QuotaWindow{.id = "w", .label = "Week", .remainingPct = remainingPct}}}},
        "en");
    views::LaidOutView tree = layOut(snapshot, scheme, family, contrast);
    const testing::TemporaryDirectory directory;
    const auto file = directory / "widget.png";
    const auto written = views::renderPng(tree, Picture::scale, file, fonts());
    EXPECT_TRUE(written.has_value()) << platform::describe(written.error());
    auto pixels = testing::readPng(file);
    EXPECT_TRUE(pixels.has_value());
    return Picture{std::move(tree), pixels.value_or(testing::Pixels{})};
}

// What a reader sees apart, measured on the drawn pixels (WCAG 2 contrast ratios): secondary
// text against the background, the meter's track against the background, a low fill against a
// normal one, and a normal fill against the track. Standard contrast keeps the palette as it
// always was; increased contrast reaches at least 7:1 for the small secondary text and 3:1 for
// the meter's parts, and outlines a low fill, so that it differs by more than its hue.
TEST(WidgetPicture, EachContrastSetsItsColoursApartAsMeasured) {
    using enum views::ColorScheme;
    using enum views::ColorSchemeContrast;
    const struct {
        views::ColorScheme scheme;
        views::ColorSchemeContrast contrast;
        // Standard: the ratios exactly (to two decimals); increased: the least each may be.
        double secondaryText;
        double track;
        double lowAgainstNormal;
        double fillAgainstTrack;
    } cases[] = {
        {light, standard, 4.37, 1.10, 1.05, 3.94},
        {dark, standard, 6.20, 1.22, 1.06, 6.20},
        {light, increased, 7, 3, 3, 3},
        {dark, increased, 7, 3, 3, 3},
    };
    for (const auto& given : cases) {
        for (const auto family :
             {platform::WidgetFamily::systemSmall, platform::WidgetFamily::systemMedium}) {
            SCOPED_TRACE(::testing::Message()
                         << (given.scheme == dark ? "dark" : "light") << ", "
                         << (given.contrast == increased ? "increased" : "standard") << ", "
                         << platform::shortName(family));
            const Picture normal = drawPng(50, given.scheme, given.contrast, family);
            const Picture low = drawPng(10, given.scheme, given.contrast, family);
            const std::uint32_t background = normal.at(2, 2);
            const views::LaidOutView* host = testing::textNode(normal.tree, "build-host.example");
            ASSERT_NE(host, nullptr);
            const std::uint32_t secondary = normal.inkOf(*host, background);

            const views::Rect meter = meterOf(normal.tree).frame;
            ASSERT_EQ(meterOf(low.tree).frame, meter);
            const double middle = meter.minY() + meter.size.height / 2;
            const std::uint32_t track = normal.at(meter.maxX() - 10, middle);
            const std::uint32_t fill = normal.at(meter.minX() + meter.size.width * 0.5 / 2, middle);
            const double lowEnd = meter.minX() + meter.size.width * 0.1;
            const std::uint32_t lowFill = low.at((meter.minX() + lowEnd) / 2, middle);

            const double measured[] = {
                contrastRatio(secondary, background),
                contrastRatio(track, background),
                contrastRatio(lowFill, fill),
                contrastRatio(fill, track),
            };
            const double expected[] = {given.secondaryText, given.track, given.lowAgainstNormal,
                                       given.fillAgainstTrack};
            const char* names[] = {"secondary text", "track", "low against normal",
                                   "fill against track"};
            for (std::size_t index = 0; index < std::size(measured); ++index) {
                SCOPED_TRACE(names[index]);
                if (given.contrast == standard) {
                    EXPECT_NEAR(measured[index], expected[index], 0.005);
                } else {
                    EXPECT_GE(measured[index], expected[index]);
                }
            }

            // The edge of a low fill, half a point in from its top and from its trailing end:
            // the outline in increased contrast, standing 3:1 apart from the fill and the track
            // both; the fill itself in standard contrast.
            for (const auto& [x, y] : {std::pair{(meter.minX() + lowEnd) / 2, meter.minY() + 0.5},
                                       std::pair{lowEnd - 0.5, middle}}) {
                const std::uint32_t edge = low.at(x, y);
                if (given.contrast == standard) {
                    EXPECT_EQ(edge, lowFill);
                } else {
                    EXPECT_GE(contrastRatio(edge, lowFill), 3);
                    EXPECT_GE(contrastRatio(edge, track), 3);
                }
            }
            // A normal fill has no outline.
            EXPECT_EQ(normal.at(meter.minX() + meter.size.width * 0.5 / 2, meter.minY() + 0.5),
                      fill);
        }
    }
}

}  // namespace
}  // namespace oru
