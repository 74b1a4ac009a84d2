#include "widget/views/QuotaSummary.hpp"

#include "model/BindingWindow.hpp"
#include "model/Freshness.hpp"
#include "model/QuotaState.hpp"
#include "model/TextEquality.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/foundation/IsolatedText.hpp"
#include "platform/foundation/OneLineText.hpp"
#include "widget/views/QuotaColumn.hpp"
#include "widget/views/QuotaWidgetView.hpp"
#include "widget/views/TimeWords.hpp"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace oru {

namespace {

using platform::Date;
using platform::isolatedText;
using platform::Seconds;
using platform::SummaryFigure;
using platform::SummaryMoment;

// Between the parts of a tooltip's line, and before a reset in the short text.
constexpr std::string_view separator = " \u00B7 ";
// Before each line of a report's windows and balances in the tooltip, under its name.
constexpr std::string_view indent = "  ";

// The words of one summary: the entry's strings, its zone, and the moments at which they
// change with the clock alone, gathered as they are said.
class Wording {
public:
    Wording(const QuotaEntry& entry, const platform::SummaryRequest& request,
            const platform::WidgetRenderingEnvironment& environment)
        : strings_(widgetStrings(entry, environment)),
          snapshot_(entry.snapshot()),
          request_(request),
          timeZone_(environment.timeZone),
          at_(std::max(entry.date, request.now)) {}

    [[nodiscard]] const QuotaWidgetStrings& strings() const { return strings_; }
    [[nodiscard]] const QuotaSnapshot& snapshot() const { return snapshot_; }
    [[nodiscard]] Date at() const { return at_; }
    [[nodiscard]] std::optional<Date> refreshAt() const { return refreshAt_; }

    // The words change at `moment`, when it lies ahead.
    void changesAt(Date moment) {
        if (moment > at_ && (!refreshAt_ || moment < *refreshAt_)) refreshAt_ = moment;
    }

    // The share a window's figure shows, as asked for: what is left, or what is used.
    [[nodiscard]] double shownShare(double remaining) const {
        return request_.figure == SummaryFigure::used ? QuotaWindow::fullShare - remaining
                                                      : remaining;
    }

    // A window's figure as the short text writes it: "60%", or "40% used".
    [[nodiscard]] std::string figure(double remaining) const {
        const std::string percent = strings_.percent(shownShare(remaining));
        return request_.figure == SummaryFigure::used ? strings_.text("usedFigure", percent)
                                                      : percent;
    }

    // A window's line in the tooltip: its figure as asked for, and its label.
    [[nodiscard]] std::string figureLine(const std::string& label, double remaining) const {
        return strings_.text(request_.figure == SummaryFigure::used ? "sourceUsed" : "sourceAmount",
                             label, isolatedText(strings_.percent(shownShare(remaining))));
    }

    // The whole number the figure shows.
    [[nodiscard]] int figurePercent(double remaining) const {
        return remainingWholePercent(shownShare(remaining));
    }

    // When a window resets, said as `moment` asks, with the clock time in `clock`'s pattern; the
    // words for a window with no reset ahead without one.
    [[nodiscard]] std::string reset(const QuotaWindow& window, SummaryMoment moment,
                                    const std::string& clockSkeleton) {
        const auto resetAt = window.resetDate();
        const auto left = resetAt ? countdown(at_, *resetAt) : std::nullopt;
        if (!left) return strings_.text("waiting");
        changesAt(*resetAt);
        const std::string clock =
            platform::DateFormatStyle{clockSkeleton, strings_.locale, timeZone_}.format(*resetAt);
        if (moment == SummaryMoment::clock) return strings_.text("resetsAt", clock);
        changesAt(left->changesAt);
        const std::string span = platform::DurationFormatStyle{strings_.locale}.format(left->left);
        if (moment == SummaryMoment::countdown) return strings_.text("resetsIn", span);
        return strings_.text("resetsAtIn", clock, span);
    }

    // A reset in the short text: the time alone within a day, else the weekday too.
    [[nodiscard]] std::string shortReset(const QuotaWindow& window, SummaryMoment moment) {
        const auto resetAt = window.resetDate();
        const bool soon = resetAt && *resetAt - at_ < Seconds{24 * 60 * 60};
        return reset(window, moment, soon ? "jmm" : "EEEjmm");
    }

    // How old data from `since` are.
    [[nodiscard]] std::string age(Date since) {
        const Age age = ageOf(since, at_);
        changesAt(age.changesAt);
        if (!age.unit) return strings_.text("updatedNow");
        return strings_.text("updatedAgo", platform::RelativeFormatStyle{strings_.locale}.formatAgo(
                                               age.count, *age.unit));
    }

private:
    QuotaWidgetStrings strings_;
    const QuotaSnapshot& snapshot_;
    const platform::SummaryRequest& request_;
    platform::TimeZone timeZone_;
    Date at_;
    std::optional<Date> refreshAt_;
};

platform::WidgetSummary said(std::string_view text, std::string className, std::string alt,
                             std::optional<int> percentage = std::nullopt) {
    return platform::WidgetSummary{.text = platform::oneLineText(text),
                                   .classes = {std::move(className)},
                                   .percentage = percentage,
                                   .alt = std::move(alt),
                                   .details = {},
                                   .refreshAt = std::nullopt};
}

// The moment the report's data were published or observed, the earlier one: what its age is
// counted from, and its expiry's moment less the span data stay fresh.
Date dataMoment(const QuotaSnapshot& snapshot, const QuotaReport& report) {
    return snapshot.expiry(report) - Seconds{freshnessSpanSeconds};
}

// When the snapshot was published.
Date publication(const QuotaSnapshot& snapshot) {
    return staleFrom(snapshot.updatedAt) - Seconds{freshnessSpanSeconds};
}

// The reports the summary is about: the one asked for, or those the widget shows.
std::vector<QuotaReport> reportsAbout(const QuotaSnapshot& snapshot,
                                      const std::optional<std::string>& item) {
    // As many as the widget shows at most: the medium widget's two.
    constexpr std::size_t widgetShows = 2;
    if (!item) return snapshot.selectedReports(widgetShows);
    for (const QuotaReport& report : snapshot.reports) {
        if (canonicallyEqual(report.id, *item)) return {report};
    }
    return {};
}

// The short text when no window binds: the first report's state, as its column says it.
platform::WidgetSummary stateOf(const QuotaReport& report, const Wording& words) {
    const QuotaWidgetStrings& strings = words.strings();
    const std::string provider = isolatedText(report.providerName);
    const auto state = [&](std::string_view key) {
        return strings.text("summaryState", provider, strings.text(key));
    };
    switch (quotaState(words.snapshot(), report, words.at())) {
        case QuotaState::stale: return said(state("stale"), "stale", "stale");
        case QuotaState::unavailable:
            return said(state("unavailable"), "unavailable", "unavailable");
        case QuotaState::windows: return said(state("remainingUnknown"), "normal", "normal");
        case QuotaState::balance: {
            const auto figure = balanceFigure(report.balances.front(), strings);
            if (!figure) return said(state("balanceUnknown"), "normal", "balance");
            return said(strings.text("summaryShare", provider,
                                     isolatedText(figure->amount + " " + figure->unit)),
                        "normal", "balance");
        }
        case QuotaState::noQuota: break;
    }
    return said(state("noQuota"), "empty", "noquota");
}

// The short text naming the window that binds.
platform::WidgetSummary bindingOf(const QuotaReport& report, const BindingWindow& binding,
                                  const std::optional<SummaryMoment>& moment, Wording& words) {
    const QuotaWidgetStrings& strings = words.strings();
    const QuotaWindow& window = report.windows[binding.window];
    const std::string figure = isolatedText(words.figure(binding.remaining));
    std::string text =
        report.windows.size() > 1
            ? strings.text("summaryWindow", isolatedText(report.providerName),
                           isolatedText(window.label), figure)
            : strings.text("summaryShare", isolatedText(report.providerName), figure);
    if (moment) text += std::string(separator) + words.shortReset(window, *moment);
    const std::string level = isLowPercentage(binding.remaining) ? "low" : "normal";
    return said(text, level, level, words.figurePercent(binding.remaining));
}

// The tooltip's lines for one report: its names, then its windows and balances, or its state.
void describeReport(const QuotaReport& report, const std::optional<SummaryMoment>& moment,
                    Wording& words, std::vector<std::string>& lines) {
    const QuotaWidgetStrings& strings = words.strings();
    std::string names = isolatedText(report.providerName);
    if (report.plan && !report.plan->empty()) {
        names += std::string(separator) + isolatedText(*report.plan);
    }
    if (!report.hostName.empty()) names += std::string(separator) + isolatedText(report.hostName);
    lines.push_back(std::move(names));
    const auto item = [&](std::string text) { lines.push_back(std::string(indent) + text); };

    switch (quotaState(words.snapshot(), report, words.at())) {
        case QuotaState::stale: {
            // Its own age when it is older than the snapshot, which the last line dates.
            const Date observed = dataMoment(words.snapshot(), report);
            item(observed < publication(words.snapshot())
                     ? strings.text("stale") + std::string(separator) + words.age(observed)
                     : strings.text("stale"));
            return;
        }
        case QuotaState::unavailable: item(strings.text("unavailable")); return;
        case QuotaState::noQuota: item(strings.text("noQuota")); return;
        case QuotaState::windows:
        case QuotaState::balance: break;
    }
    // Its data turn stale, or a window resets, with the clock alone.
    words.changesAt(words.snapshot().expiry(report));
    const SummaryMoment resetSaid = moment.value_or(SummaryMoment::clock);
    for (const QuotaWindow& window : report.windows) {
        const std::string label = isolatedText(window.label);
        const auto remaining = window.remaining(words.at());
        const std::string line =
            remaining ? words.figureLine(label, *remaining)
                      : strings.text("detailBalance", label, strings.text("remainingUnknown"));
        item(line + std::string(separator) + words.reset(window, resetSaid, "MMMdjmm"));
    }
    for (const QuotaBalance& balance : report.balances) {
        const auto figure = balanceFigure(balance, strings);
        item(strings.text("detailBalance", isolatedText(balance.label),
                          figure ? isolatedText(figure->amount + " " + figure->unit)
                                 : strings.text("balanceUnknown")));
    }
}

}  // namespace

platform::WidgetSummary QuotaSummary::body(
    const platform::WidgetRenderingEnvironment& environment) const {
    Wording words(entry, request, environment);
    const QuotaWidgetStrings& strings = words.strings();
    const QuotaSnapshot& snapshot = entry.snapshot();
    const std::vector<QuotaReport> shown = reportsAbout(snapshot, request.item);

    platform::WidgetSummary summary;
    if (shown.empty()) {
        // What the small widget says in its empty state, the pin's notice included.
        const std::string message = strings.text(snapshot.emptyMessage(words.at()));
        summary = said(message, "empty", "empty");
        summary.details = {strings.text("widgetName"), message, strings.text("openPanel")};
    } else {
        const auto binding = bindingWindow(snapshot, shown, words.at());
        summary = binding ? bindingOf(shown[binding->report], *binding, request.moment, words)
                          : stateOf(shown.front(), words);
        summary.details = {strings.text("widgetName")};
        for (const QuotaReport& report : shown) {
            describeReport(report, request.moment, words, summary.details);
        }
        summary.details.push_back(words.age(publication(snapshot)));
    }
    for (std::string& line : summary.details) line = platform::oneLineText(line);
    summary.refreshAt = words.refreshAt();
    return summary;
}

}  // namespace oru
