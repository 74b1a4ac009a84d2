#pragma once

// One timeline entry in a few words, for a panel or bar, in the widget's words and the
// snapshot's language.
//
// The short text names the limit that binds (BindingWindow.hpp) among the reports the widget
// shows (or the one report asked for): its provider, its label when the report has more than
// one window, and its figure, the share left ("60%") or, when asked, the share used ("40%
// used"); with the reset too when asked, as a clock time, a countdown or both. Class and alt
// "low" when the share left is below a fifth, else "normal"; the percentage is the figure's
// whole number.
//
// Without a window to name, the text says the state of the first shown report, as its column
// does (QuotaState.hpp):
//   stale data         "summaryState" with "stale"        class "stale"        alt "stale"
//   not available      "summaryState" with "unavailable"  class "unavailable"  alt the same
//   a window without   "summaryState" with "remainingUnknown", class and alt "normal"
//   a figure
//   a balance          "summaryShare" with its amount and unit (or "summaryState" with
//                      "balanceUnknown"), class "normal", alt "balance"
//   neither            "summaryState" with "noQuota", class "empty", alt "noquota"
// With no report shown (or none with the id asked for): the small widget's own empty message,
// class and alt "empty".
//
// The details, a tooltip's lines: the widget's name; for each shown report a line with its
// provider, plan and host, then a line for each of its windows (its figure and label, and its
// reset) and each of its balances, or one for its state; last, how old the data are.
//
// Each value (a name, a label, a figure) stands isolated among the words (IsolatedText.hpp), so
// that no direction control in a name turns the words or the figure around; each text is made
// one line (OneLineText.hpp).

#include "platform/widgetkit/WidgetRendering.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"
#include "widget/timeline/QuotaEntry.hpp"

namespace oru {

struct QuotaSummary {
    QuotaEntry entry;
    platform::SummaryRequest request;

    [[nodiscard]] platform::WidgetSummary body(
        const platform::WidgetRenderingEnvironment& environment) const;
};

}  // namespace oru
