/*
 * Turns one timeline entry into plain text: a short line, the tooltip's lines and a menu line for
 * each shown report. body picks the reports and looks for the window that binds among them; the
 * short line comes from that window, or else from the first report's state. One QuotaWording is
 * shared by the helpers, which take states and figures at its moment, so the parts agree with each
 * other. It also gathers the moments at which the words change, so the text has to be built before
 * refreshAt is read.
 */
#include "widget/views/QuotaSummary.hpp"

#include "model/BindingWindow.hpp"
#include "model/Freshness.hpp"
#include "model/QuotaState.hpp"
#include "model/TextEquality.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/foundation/OneLineText.hpp"
#include "widget/views/QuotaColumn.hpp"
#include "widget/views/QuotaWidgetView.hpp"
#include "widget/views/QuotaWording.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace oru {

namespace {

using platform::Date;
using platform::Seconds;
using platform::SummaryFigure;
using platform::SummaryMoment;

// Only the short text and its labels are set here. body assigns this result as a whole and fills
// in the details, the items and the refresh moment afterwards; in the other order the assignment
// would wipe them.
platform::WidgetSummary said(std::string_view text, std::string className, std::string alt,
                             std::optional<int> percentage = std::nullopt) {
    return platform::WidgetSummary{.text = platform::oneLineText(text),
                                   .classes = {std::move(className)},
                                   .percentage = percentage,
                                   .alt = std::move(alt),
                                   .details = {},
                                   .refreshAt = std::nullopt};
}

// The short text when no window binds: the first report's state, as its column says it.
platform::WidgetSummary stateOf(const QuotaReport& report, const QuotaWording& words) {
    const QuotaWidgetStrings& strings = words.strings();
    const std::string provider = report.providerName;
    const auto state = [&](std::string_view key) {
        return strings.text("summaryState", provider, strings.text(key));
    };
    switch (quotaState(words.snapshot(), report, words.at())) {
        case QuotaState::stale: return said(state("stale"), "stale", "stale");
        case QuotaState::unavailable:
            return said(state("unavailable"), "unavailable", "unavailable");
        // Reached only when no window binds among the shown reports, so there is no share to name
        // and the words say that it is unknown.
        case QuotaState::windows: return said(state("remainingUnknown"), "normal", "normal");
        case QuotaState::balance: {
            // front() needs at least one balance, so this relies on quotaState giving this case
            // only to a report that has one.
            const auto figure = balanceFigure(report.balances.front(), strings);
            if (!figure) return said(state("balanceUnknown"), "normal", "balance");
            return said(strings.text("summaryShare", provider, figure->amount + " " + figure->unit),
                        "normal", "balance");
        }
        case QuotaState::noQuota: break;
    }
    return said(state("noQuota"), "empty", "noquota");
}

// The short text naming the window that binds.
platform::WidgetSummary bindingOf(const QuotaReport& report, const BindingWindow& binding,
                                  const std::optional<SummaryMoment>& moment, QuotaWording& words) {
    const QuotaWidgetStrings& strings = words.strings();
    // binding.window is an index into this report's windows, so the caller must pass the report
    // that binding.report points to.
    const QuotaWindow& window = report.windows[binding.window];
    const std::string figure = words.figure(binding.remaining);
    std::string text =
        report.windows.size() > 1
            ? strings.text("summaryWindow", report.providerName, window.label, figure)
            : strings.text("summaryShare", report.providerName, figure);
    // Without a requested moment the short text has no reset. With one, shortReset also records
    // when that reset's words change, which is why the words are not const here.
    if (moment) text += std::string(separator) + words.shortReset(window, *moment);
    // The level goes by the share left even when the figure shows the share used. With 15 left and
    // the used figure asked for, the text says 85% used, the percentage is 85 and the class is
    // still "low".
    const std::string level = isLowPercentage(binding.remaining) ? "low" : "normal";
    return said(text, level, level, words.figurePercent(binding.remaining));
}

// The tooltip's lines for one report: its names, then its windows and balances, or its state.
void describeReport(const QuotaReport& report, const std::optional<SummaryMoment>& moment,
                    QuotaWording& words, std::vector<std::string>& lines) {
    const QuotaWidgetStrings& strings = words.strings();
    lines.push_back(reportNames(report));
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
    // The tooltip tells resets even when the request asks for none in the short text. The clock
    // form then adds only the reset itself to the refresh moments, not the steps of a countdown.
    const SummaryMoment resetSaid = moment.value_or(SummaryMoment::clock);
    for (const QuotaWindow& window : report.windows) {
        const std::string label = window.label;
        const auto remaining = window.remaining(words.at());
        // A window without a figure keeps its line, with words in the figure's place, and its
        // reset is still told.
        const std::string line =
            remaining ? words.figureLine(label, *remaining)
                      : strings.text("detailBalance", label, strings.text("remainingUnknown"));
        item(line + std::string(separator) + words.reset(window, resetSaid, "MMMdjmm"));
    }
    for (const QuotaBalance& balance : report.balances) {
        const auto figure = balanceFigure(balance, strings);
        item(strings.text(
            "detailBalance", balance.label,
            figure ? figure->amount + " " + figure->unit : strings.text("balanceUnknown")));
    }
}

// A report on one line, for a menu: its names, and the figure of its window that runs out
// first, or its balance, or its state.
std::string itemOf(const QuotaReport& report, const QuotaWording& words) {
    // The words are const here, so a menu line records no refresh moment of its own. body calls
    // describeReport for the same reports first, and that has already passed on the expiry of
    // those with windows or balances.
    const QuotaWidgetStrings& strings = words.strings();
    std::string said;
    switch (quotaState(words.snapshot(), report, words.at())) {
        case QuotaState::stale: said = strings.text("stale"); break;
        case QuotaState::unavailable: said = strings.text("unavailable"); break;
        case QuotaState::noQuota: said = strings.text("noQuota"); break;
        case QuotaState::windows: {
            // A span of one report limits the search to this report's own windows, so
            // binding->window indexes them directly. The short text searches the shown reports
            // together and may name a window of another one.
            const auto binding = bindingWindow(words.snapshot(), std::span(&report, 1), words.at());
            said = binding
                       ? words.figureLine(report.windows[binding->window].label, binding->remaining)
                       : strings.text("remainingUnknown");
            break;
        }
        case QuotaState::balance: {
            const QuotaBalance& balance = report.balances.front();
            const auto figure = balanceFigure(balance, strings);
            said = strings.text(
                "detailBalance", balance.label,
                figure ? figure->amount + " " + figure->unit : strings.text("balanceUnknown"));
            break;
        }
    }
    return reportNames(report) + std::string(separator) + said;
}

}  // namespace

platform::WidgetSummary QuotaSummary::body(
    const platform::WidgetRenderingEnvironment& environment) const {
    // The words keep a reference to the entry's snapshot, so they must not outlive it. Their
    // moment is the later of the entry's date and the request's now, so an entry read late still
    // gets ages and resets counted from now.
    QuotaWording words(entry, request, environment);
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
        // binding->report is an index into shown, the list searched here, and not into the
        // snapshot's own reports.
        const auto binding = bindingWindow(snapshot, shown, words.at());
        summary = binding ? bindingOf(shown[binding->report], *binding, request.moment, words)
                          : stateOf(shown.front(), words);
        summary.details = {strings.text("widgetName")};
        for (const QuotaReport& report : shown) {
            describeReport(report, request.moment, words, summary.details);
        }
        // This dates the snapshot as a whole; a stale report observed earlier has its own age on
        // its own line above.
        summary.details.push_back(words.age(publication(snapshot)));
        for (const QuotaReport& report : shown) summary.items.push_back(itemOf(report, words));
    }
    summary.openAction = strings.text("openUsagePage");
    summary.quitAction = strings.text("quitService");
    summary.url = std::string(widgetURL);
    for (std::string& line : summary.details) line = platform::oneLineText(line);
    for (std::string& line : summary.items) line = platform::oneLineText(line);
    // Read last, because resets, ages and expiries record their moments while the lines are built,
    // and the earliest one ahead is kept. With a reset in 40 minutes and an age that changes in 1
    // minute, the result is the age's moment. The empty state records nothing, so it stays unset
    // there.
    summary.refreshAt = words.refreshAt();
    return summary;
}

}  // namespace oru
