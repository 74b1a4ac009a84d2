/*
 * Checks what the widget declares about itself and the inset its content keeps. The first test
 * compares the configuration that body() returns with fixed values. The second builds the content
 * for an empty snapshot and lays it out twice at the small family's size, once with the declared
 * margin flag and once with the flag forced on, then compares the leftmost text edge of each. The
 * two hang together: contentMargins is false because the content already brings 12 points of its
 * own.
 */
#include "widget/OruQuotaWidget.hpp"

#include "service/outputs/Placement.hpp"

#include "support/LaidOutTexts.hpp"
#include "support/ViewFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace oru {
namespace {

TEST(OruQuotaWidget, DeclaresItsKindGalleryTextsAndSizes) {
    const OruQuotaWidget widget;
    const auto configuration = widget.body();
    EXPECT_EQ(widget.kind, "OruQuota");
    EXPECT_EQ(configuration.kind, "OruQuota");
    EXPECT_EQ(configuration.displayNameKey, "widgetName");
    EXPECT_EQ(configuration.descriptionKey, "widgetDescription");
    EXPECT_EQ(configuration.families,
              (std::vector<platform::WidgetFamily>{platform::WidgetFamily::systemSmall,
                                                   platform::WidgetFamily::systemMedium}));
    EXPECT_FALSE(configuration.contentMargins);
}

// The leftmost edge of any text the widget shows.
double leftmostText(const platform::views::LaidOutView& root) {
    // Starts from the root's width, so a tree without any Text node gives that width and fails the
    // comparison, rather than passing for an edge at zero.
    double leftmost = root.frame.size.width;
    for (const auto* text : testing::nodesOfType(root, "Text")) {
        leftmost = std::min(leftmost, text->frame.minX());
    }
    return leftmost;
}

TEST(OruQuotaWidget, ContentKeepsItsOwnInsetWithNoMarginFromTheService) {
    const auto configuration = OruQuotaWidget().body();
    const testing::KeyNamingResources resources;
    const platform::WidgetRenderingEnvironment environment{
        .widgetFamily = platform::WidgetFamily::systemSmall,
        .colorScheme = platform::views::ColorScheme::light,
        .mainBundle = resources.bundle(),
        .preferredLanguages = {"en"},
    };
    const auto content = configuration.content(
        QuotaEntry{platform::Date{platform::Seconds{0}}, QuotaSnapshot::empty()}, environment);
    const auto size = platform::displaySize(platform::WidgetFamily::systemSmall);

    const auto asDeclared =
        testing::laidOut(service::placedContent(content, configuration.contentMargins), size);
    EXPECT_EQ(leftmostText(asDeclared), 12);
    // Forcing the flag on shows that placedContent really adds serviceContentMargin on top of the
    // 12 points.
    const auto withMargins = testing::laidOut(service::placedContent(content, true), size);
    EXPECT_EQ(leftmostText(withMargins), 12 + service::serviceContentMargin);
}

}  // namespace
}  // namespace oru
