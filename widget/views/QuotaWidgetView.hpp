#pragma once

// One timeline entry drawn in one size and appearance: a header row in the medium size, then
// up to one (small) or two (medium) report columns side by side, or the empty state; inset by
// 12 points, in the language's reading direction, on the widget background, and opening
// "oru://usage" when clicked.

#include "model/QuotaWidgetStrings.hpp"
#include "platform/views/View.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "widget/timeline/QuotaEntry.hpp"

namespace oru {

inline constexpr std::string_view widgetURL = "oru://usage";

// The words an entry is shown with: in the snapshot's language when it names one, else in the
// user's, from the widget's own resources.
[[nodiscard]] QuotaWidgetStrings widgetStrings(
    const QuotaEntry& entry, const platform::WidgetRenderingEnvironment& environment);

struct QuotaWidgetView {
    static constexpr double inset = 12;
    static constexpr double rowSpacing = 6;
    static constexpr double columnGap = 16;

    QuotaEntry entry;

    // Everything that depends on time is evaluated at the entry's date.
    [[nodiscard]] platform::views::View body(
        const platform::WidgetRenderingEnvironment& environment) const;
};

}  // namespace oru
