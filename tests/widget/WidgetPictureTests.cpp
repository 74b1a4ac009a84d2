// The widget drawn for real, with the project's fonts: the pixels where the layout put the
// background and the meter.

#include "widget/views/QuotaWidgetView.hpp"

#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/drawing/Renderer.hpp"
#include "platform/views/Layout.hpp"

#include "support/LaidOutTexts.hpp"

#include <gtest/gtest.h>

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

Drawn draw(const QuotaSnapshot& snapshot, views::ColorScheme scheme,
           platform::WidgetFamily family = platform::WidgetFamily::systemMedium) {
    const platform::WidgetRenderingEnvironment environment{
        .widgetFamily = family,
        .colorScheme = scheme,
        .mainBundle = platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR),
        .preferredLanguages = {"en"},
        .timeZone = platform::TimeZone{"UTC"},
    };
    static const auto fonts = views::FontSet::load(views::FontSet::preferredFiles(), "en");
    EXPECT_TRUE(fonts.has_value());
    const views::PangoTextMeasurer measurer(*fonts);
    auto tree =
        views::layout(QuotaWidgetView{QuotaEntry{Date{Seconds{now}}, snapshot}}.body(environment),
                      platform::displaySize(environment.widgetFamily), measurer);
    auto image = views::renderImage(tree, scale, *fonts);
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

const views::LaidOutView& meterOf(const Drawn& drawn) {
    const auto meters = testing::nodesOfType(drawn.tree, "ProgressView");
    EXPECT_EQ(meters.size(), 1U);
    return *meters.front();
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

}  // namespace
}  // namespace oru
