/*
 * Turns one entry into gauges that carry a level, a summary and a body. The body function walks
 * the reports that can be shown, makes a gauge of each window whose share is known and of each
 * balance that has a threshold, and then adds one for the age of the data if asked. A single
 * QuotaWording supplies the strings and the moment at which states, shares and staleness are
 * judged, so the gauges agree with one another. Nothing is remembered between calls: levels follow
 * from the entry, the request and that moment.
 */
#include "widget/views/QuotaAlerts.hpp"

#include "model/Freshness.hpp"
#include "model/QuotaState.hpp"
#include "platform/foundation/OneLineText.hpp"
#include "widget/views/QuotaWording.hpp"

#include <algorithm>
#include <cctype>
#include <string>

namespace oru {

namespace {

using platform::AlertGauge;
using platform::GaugeKind;
using platform::oneLineText;

// The level of `left` among `thresholds`: how many of them it is at or below.
int levelAmong(double left, const std::vector<double>& thresholds) {
    // The order of the thresholds does not matter. With 20 and 5, a share of 30 gives level 0, 12
    // gives 1, and exactly 5 gives 2.
    return static_cast<int>(
        std::ranges::count_if(thresholds, [&](double threshold) { return left <= threshold; }));
}

// Ignores the case of ASCII letters, so "USD" matches "usd". The casts are needed because tolower
// is undefined for a negative char, which a byte of a non-ASCII unit can be.
bool sameUnit(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// A gauge's lasting identity: its kind and the ids that name it, apart by line breaks, which
// ids do not hold.
std::string keyOf(std::string_view kind, const QuotaReport& report, std::string_view id) {
    // Without the separators, the ids "a" and "bc" would give the same key as "ab" and "c". The
    // share and level stay out of the key, so it holds while they change.
    return std::string(kind) + "\n" + report.id + "\n" + std::string(id);
}

AlertGauge windowGauge(const QuotaReport& report, const QuotaWindow& window, double remaining,
                       const std::vector<double>& thresholds, QuotaWording& words) {
    const QuotaWidgetStrings& strings = words.strings();
    const std::string provider = report.providerName;
    const std::string label = window.label;
    // A used-up window skips the count and gets one level more than there are thresholds: 3 with
    // two of them, and still 1 with none. It can therefore never be level 0, which keeps the
    // branches below apart.
    AlertGauge gauge{.key = keyOf("quota", report, window.id),
                     .kind = GaugeKind::quota,
                     .level = remaining <= QuotaWindow::emptyShare
                                  ? static_cast<int>(thresholds.size()) + 1
                                  : levelAmong(remaining, thresholds),
                     .renewsAt = window.resetDate()};
    std::string detail;
    // A renewed window tells its new share in the body; the two other cases tell when the window
    // resets.
    if (gauge.level == 0) {
        gauge.summary = strings.text("alertRenewed", provider, label);
        detail = words.figureLine(label, remaining);
    } else if (remaining <= QuotaWindow::emptyShare) {
        gauge.summary = strings.text("alertUsedUp", provider, label);
        gauge.urgency = platform::AlertUrgency::critical;
        detail = words.reset(window, platform::SummaryMoment::both, "EEEjmm");
    } else {
        gauge.summary = strings.text("alertLeft", provider, strings.percent(remaining), label);
        detail = words.reset(window, platform::SummaryMoment::both, "EEEjmm");
    }
    // Each part is made one line before the join, since doing it afterwards would also take the
    // break that separates them.
    gauge.body = oneLineText(reportNames(report)) + "\n" + oneLineText(detail);
    return gauge;
}

std::optional<AlertGauge> balanceGauge(const QuotaReport& report, const QuotaBalance& balance,
                                       const platform::AlertRequest& request,
                                       const QuotaWidgetStrings& strings) {
    // The first threshold whose unit matches decides, even if a later one matches too.
    const auto threshold = std::ranges::find_if(request.balanceThresholds, [&](const auto& given) {
        return sameUnit(given.first, balance.unit);
    });
    // No figure can be made without an amount, so a balance of unknown size gives no gauge rather
    // than one at zero.
    const auto figure = balanceFigure(balance, strings);
    if (threshold == request.balanceThresholds.end() || !balance.remaining || !figure) {
        return std::nullopt;
    }
    const std::string amount = figure->amount + " " + figure->unit;
    return AlertGauge{
        .key = keyOf("balance", report, balance.id),
        .kind = GaugeKind::balance,
        .level = *balance.remaining <= threshold->second ? 1 : 0,
        .renewsAt = std::nullopt,
        .summary = strings.text("alertLeft", report.providerName, amount, balance.label),
        .body = oneLineText(reportNames(report))};
}

}  // namespace

platform::WidgetAlerts QuotaAlerts::body(
    const platform::WidgetRenderingEnvironment& environment) const {
    // Notifications give the share left, and both forms of the reset moment, whatever the widget
    // itself is set to show.
    const platform::SummaryRequest said{.now = request.now,
                                        .item = std::nullopt,
                                        .figure = platform::SummaryFigure::remaining,
                                        .moment = platform::SummaryMoment::both};
    QuotaWording words(entry, said, environment);
    const QuotaWidgetStrings& strings = words.strings();
    const QuotaSnapshot& snapshot = entry.snapshot();

    platform::WidgetAlerts alerts{.url = std::string(widgetURL)};
    for (const QuotaReport& report : reportsAbout(snapshot, std::nullopt)) {
        const QuotaState state = quotaState(snapshot, report, words.at());
        // The state only admits the report. Both loops below then run, so a report shown by its
        // windows still gives gauges for its balances.
        if (state != QuotaState::windows && state != QuotaState::balance) continue;
        for (const QuotaWindow& window : report.windows) {
            if (const auto remaining = window.remaining(words.at())) {
                alerts.gauges.push_back(
                    windowGauge(report, window, *remaining, request.shareThresholds, words));
            }
        }
        for (const QuotaBalance& balance : report.balances) {
            if (auto gauge = balanceGauge(report, balance, request, strings)) {
                alerts.gauges.push_back(std::move(*gauge));
            }
        }
    }
    // Nothing published yet is no data gone quiet.
    if (request.staleAfter && snapshot.updatedAt > 0) {
        // Data stale from 10:00 with a delay of one hour are due at 11:00, and at 11:00 exactly
        // the level is already 1.
        const platform::Date due = staleFrom(snapshot.updatedAt) + *request.staleAfter;
        const bool overdue = words.at() >= due;
        alerts.gauges.push_back(AlertGauge{
            .key = "data",
            .kind = GaugeKind::data,
            .level = overdue ? 1 : 0,
            .renewsAt = std::nullopt,
            .summary = strings.text(overdue ? "stale" : "alertFresh"),
            .body = words.age(publication(snapshot)),
        });
        // The ages and countdowns of the bodies change with the clock, but a notification says
        // them once, as it is sent: only the moment the data's age reaches its level is asked
        // for again.
        if (!overdue) alerts.refreshAt = due;
    }
    // Done once here for every kind of gauge, because provider names and labels from the snapshot
    // go into the summaries.
    for (AlertGauge& gauge : alerts.gauges) gauge.summary = oneLineText(gauge.summary);
    return alerts;
}

}  // namespace oru
