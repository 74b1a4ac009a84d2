#pragma once

// The words the widget says of an entry in text rather than pictures (a bar's line and tooltip,
// a notification): figures, resets and ages in the snapshot's language, and the moment they
// next change with the clock alone.

#include "model/QuotaReport.hpp"
#include "model/QuotaSnapshot.hpp"
#include "model/QuotaWidgetStrings.hpp"
#include "model/QuotaWindow.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/foundation/IsolatedText.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"
#include "widget/timeline/QuotaEntry.hpp"
#include "widget/views/QuotaColumn.hpp"
#include "widget/views/QuotaWidgetView.hpp"
#include "widget/views/TimeWords.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru {

// Between the parts of a line ("Alpha · Pro · studio"), and before a reset in a short text.
inline constexpr std::string_view separator = " \u00B7 ";
// Before each line of a report's windows and balances, under its names.
inline constexpr std::string_view indent = "  ";

// The words of one summary: the entry's strings, its zone, and the moments at which they
// change with the clock alone, gathered as they are said.
class QuotaWording {
public:
    QuotaWording(const QuotaEntry& entry, const platform::SummaryRequest& request,
                 const platform::WidgetRenderingEnvironment& environment)
        : strings_(widgetStrings(entry, environment)),
          snapshot_(entry.snapshot()),
          request_(request),
          timeZone_(environment.timeZone),
          at_(std::max(entry.date, request.now)) {}

    [[nodiscard]] const QuotaWidgetStrings& strings() const { return strings_; }
    [[nodiscard]] const QuotaSnapshot& snapshot() const { return snapshot_; }
    [[nodiscard]] platform::Date at() const { return at_; }
    [[nodiscard]] std::optional<platform::Date> refreshAt() const { return refreshAt_; }

    // The words change at `moment`, when it lies ahead.
    void changesAt(platform::Date moment) {
        if (moment > at_ && (!refreshAt_ || moment < *refreshAt_)) refreshAt_ = moment;
    }

    // The share a window's figure shows, as asked for: what is left, or what is used.
    [[nodiscard]] double shownShare(double remaining) const {
        return request_.figure == platform::SummaryFigure::used ? QuotaWindow::fullShare - remaining
                                                                : remaining;
    }

    // A window's figure as the short text writes it: "60%", or "40% used".
    [[nodiscard]] std::string figure(double remaining) const {
        const std::string percent = strings_.percent(shownShare(remaining));
        return request_.figure == platform::SummaryFigure::used
                   ? strings_.text("usedFigure", percent)
                   : percent;
    }

    // A window's line in the tooltip: its figure as asked for, and its label.
    [[nodiscard]] std::string figureLine(const std::string& label, double remaining) const {
        return strings_.text(
            request_.figure == platform::SummaryFigure::used ? "sourceUsed" : "sourceAmount", label,
            strings_.percent(shownShare(remaining)));
    }

    // The whole number the figure shows.
    [[nodiscard]] int figurePercent(double remaining) const {
        return remainingWholePercent(shownShare(remaining));
    }

    // When a window resets, said as `moment` asks, with the clock time in `clock`'s pattern; the
    // words for a window with no reset ahead without one.
    [[nodiscard]] std::string reset(const QuotaWindow& window, platform::SummaryMoment moment,
                                    const std::string& clockSkeleton) {
        const auto resetAt = window.resetDate();
        const auto left = resetAt ? countdown(at_, *resetAt) : std::nullopt;
        if (!left) return strings_.text("waiting");
        changesAt(*resetAt);
        const std::string clock =
            platform::DateFormatStyle{clockSkeleton, strings_.locale, timeZone_}.format(*resetAt);
        if (moment == platform::SummaryMoment::clock) return strings_.text("resetsAt", clock);
        changesAt(left->changesAt);
        const std::string span = platform::DurationFormatStyle{strings_.locale}.format(left->left);
        if (moment == platform::SummaryMoment::countdown) return strings_.text("resetsIn", span);
        return strings_.text("resetsAtIn", clock, span);
    }

    // A reset in the short text: the time alone within a day, else the weekday too.
    [[nodiscard]] std::string shortReset(const QuotaWindow& window,
                                         platform::SummaryMoment moment) {
        const auto resetAt = window.resetDate();
        const bool soon = resetAt && *resetAt - at_ < platform::Seconds{24 * 60 * 60};
        return reset(window, moment, soon ? "jmm" : "EEEjmm");
    }

    // How old data from `since` are.
    [[nodiscard]] std::string age(platform::Date since) {
        const Age age = ageOf(since, at_);
        changesAt(age.changesAt);
        if (!age.unit) return strings_.text("updatedNow");
        return strings_.text("updatedAgo", platform::RelativeFormatStyle{strings_.locale}.formatAgo(
                                               age.count, *age.unit));
    }

private:
    QuotaWidgetStrings strings_;
    const QuotaSnapshot& snapshot_;
    platform::SummaryRequest request_;
    platform::TimeZone timeZone_;
    platform::Date at_;
    std::optional<platform::Date> refreshAt_;
};

// The moment the report's data were published or observed, the earlier one: what its age is
// counted from, and its expiry's moment less the span data stay fresh.
[[nodiscard]] platform::Date dataMoment(const QuotaSnapshot& snapshot, const QuotaReport& report);

// When the snapshot was published.
[[nodiscard]] platform::Date publication(const QuotaSnapshot& snapshot);

// The reports said: the one whose id is `item`, or those the widget shows.
[[nodiscard]] std::vector<QuotaReport> reportsAbout(const QuotaSnapshot& snapshot,
                                                    const std::optional<std::string>& item);

// A report's names on one line: its provider, plan and host ("Alpha · Pro · studio").
[[nodiscard]] std::string reportNames(const QuotaReport& report);

}  // namespace oru
