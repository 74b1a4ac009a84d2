#pragma once

// One timeline entry in a few words, for a panel or bar: what the small widget shows of the
// report it shows (the first selected one), on one line, in the widget's words.

#include "platform/widgetkit/WidgetRendering.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"
#include "widget/timeline/QuotaEntry.hpp"

#include <string>

namespace oru {

struct QuotaSummary {
    QuotaEntry entry;

    // By the shown report's state (QuotaState.hpp), as the column shows it:
    //   stale data         "summaryState" with "stale"        class "stale"        alt "stale"
    //   not available      "summaryState" with "unavailable"  class "unavailable"  alt the same
    //   a window's share   "summaryShare" with the big figure class "low" when the share
    //                      counts as low, else "normal"; the figure's whole number; alt the class
    //   a window without   "summaryState" with "remainingUnknown", class and alt "normal"
    //   a figure
    //   a balance          "summaryShare" with its amount and unit (or "summaryState" with
    //                      "balanceUnknown"), class "normal", alt "balance"
    //   neither            "summaryState" with "noQuota", class "empty", alt "noquota"
    // With no report shown: the small widget's own empty message, class and alt "empty".
    // The provider's name is the first argument of both keys. Each value (the name, the figure)
    // stands isolated among the words (IsolatedText.hpp), so that no direction control in a
    // name turns the words or the figure around. The text is made one line
    // (OneLineText.hpp), as a one-line text of the widget shows it.
    [[nodiscard]] platform::WidgetSummary body(
        const platform::WidgetRenderingEnvironment& environment) const;
};

}  // namespace oru
