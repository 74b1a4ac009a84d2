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

Drawn draw(double remainingPct, std::string locale, views::ColorScheme scheme) {
    const QuotaSnapshot snapshot{
        .updatedAt = 1767225600000,
        .reports = {QuotaReport{
            .id = "r",
            .hostName = "host",
            .providerName = "Alpha",
            .status = "available",
            .windows = {QuotaWindow{.id = "w", .label = "Week", .remainingPct = remainingPct}}}},
        .hostCount = 1,
        .locale = std::move(locale)};
    const platform::WidgetRenderingEnvironment environment{
        .widgetFamily = platform::WidgetFamily::systemMedium,
        .colorScheme = scheme,
        .mainBundle = platform::Bundle::open(platform::URL{ORU_WIDGET_RESOURCES_DIR}),
        .preferredLanguages = {"en"},
        .timeZone = platform::TimeZone{"UTC"},
    };
    static const auto fonts = views::FontSet::load(views::FontSet::preferredFiles(), "en");
    EXPECT_TRUE(fonts.has_value());
    const views::PangoTextMeasurer measurer(*fonts);
    auto tree = views::layout(QuotaWidgetView{QuotaEntry{Date{now}, snapshot}}.body(environment),
                              platform::displaySize(environment.widgetFamily), measurer);
    auto image = views::renderImage(tree, scale, *fonts);
    EXPECT_TRUE(image.has_value());
    return Drawn{std::move(tree), std::move(*image)};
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

}  // namespace
}  // namespace oru
