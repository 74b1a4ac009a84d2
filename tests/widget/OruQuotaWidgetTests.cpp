#include "widget/timeline/OruQuotaWidget.hpp"

#include <gtest/gtest.h>

namespace oru {
namespace {

TEST(OruQuotaWidget, DeclaresItsKindGalleryTextsAndSizes) {
    const OruQuotaWidget widget;
    const auto configuration = widget.body();
    EXPECT_EQ(widget.kind, "OruQuota");
    EXPECT_EQ(configuration.kind, "OruQuota");
    EXPECT_EQ(configuration.displayNameKey, "widgetName");
    EXPECT_EQ(configuration.descriptionKey, "widgetDescription");
    EXPECT_EQ(configuration.families, (std::vector<platform::WidgetFamily>{
                                          platform::WidgetFamily::systemSmall,
                                          platform::WidgetFamily::systemMedium}));
    EXPECT_FALSE(configuration.contentMargins);
}

}  // namespace
}  // namespace oru
