#pragma once

// What an entry warns of, for the desktop's notifications (WidgetAlerts.hpp), in the widget's
// words and the snapshot's language.
//
// Of the reports the widget shows whose quotas can be shown (fresh and available), each window
// with a known share left is a gauge: its level counts the thresholds its share is at or below,
// and a window used up is one level deeper still. Its notification says the provider, the
// share left and the window's label ("Alpha: 5% left (Week)", or "Alpha: Week used up",
// critical), with the report's names and the reset, as a clock time and a countdown, in the
// body; at level 0, that the window was renewed. Each balance with an amount and a threshold
// for its unit is a gauge of one level. The data are one more gauge, when a stale delay is
// asked for: level 1 once they have been out of date that long ("Data out of date", and their
// age), level 0 that they are current again.
//
// Reports that are stale or unavailable, and windows without a known share, give no gauge:
// what is not known changes nothing of what was announced.

#include "platform/widgetkit/WidgetAlerts.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "widget/timeline/QuotaEntry.hpp"

namespace oru {

struct QuotaAlerts {
    QuotaEntry entry;
    platform::AlertRequest request;

    [[nodiscard]] platform::WidgetAlerts body(
        const platform::WidgetRenderingEnvironment& environment) const;
};

}  // namespace oru
