/*
 * Checks which alert gauges a quota snapshot yields and what they say. The tests build a snapshot
 * with one report, wrap it in an entry at a chosen moment and run QuotaAlerts with the thresholds
 * of a request, with texts in English and UTC. A higher level means less is left, and level 0
 * carries the message for a recovery. Once the snapshot is stale its windows give no gauges; a
 * gauge for outdated data takes their place if the request sets staleAfter.
 */
#include "widget/views/QuotaAlerts.hpp"

#include "support/TextForms.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru {
namespace {

using testing::isolated;

using platform::AlertGauge;
using platform::AlertRequest;
using platform::AlertUrgency;
using platform::Date;
using platform::GaugeKind;
using platform::Seconds;

constexpr double published = 1767225600000;  // 2026-01-01T00:00:00Z, in milliseconds
const Date aMinuteLater{Seconds{1767225660}};

QuotaSnapshot snapshotOf(std::vector<QuotaWindow> windows, std::vector<QuotaBalance> balances = {},
                         std::string status = "available") {
    return QuotaSnapshot{.updatedAt = published,
                         .reports = {QuotaReport{.id = "studio/alpha",
                                                 .hostName = "studio",
                                                 .providerName = "Alpha",
                                                 .plan = "Pro",
                                                 .status = std::move(status),
                                                 .windows = std::move(windows),
                                                 .balances = std::move(balances)}},
                         .hostCount = 1,
                         .locale = "en"};
}

QuotaWindow week(std::optional<double> remainingPct) {
    // A Thursday, 2 hours and 13 minutes after the snapshot's minute.
    return QuotaWindow{.id = "week",
                       .label = "Week",
                       .remainingPct = remainingPct,
                       .resetsAt = "2026-01-01T02:14:00Z"};
}

// The request's now is overwritten with at, so the entry and the request cannot disagree about the
// moment; setting now in the argument has no effect.
platform::WidgetAlerts alertsOf(QuotaSnapshot snapshot, Date at = aMinuteLater,
                                AlertRequest request = {.shareThresholds = {20, 5}}) {
    request.now = at;
    return QuotaAlerts{QuotaEntry{at, std::move(snapshot)}, request}.body(testing::englishInUtc());
}

// The level is the number of thresholds the share has reached, 20 and 5 inclusive, and 3 at zero.
// It follows the exact share, not the printed one: 20.5 is still level 0 though it prints as 20%,
// the half rounding to the even digit. At level 0 the summary says renewed and the body gives the
// share; at 1 and 2 the summary gives the share and the body the reset.
TEST(QuotaAlerts, AWindowsLevelAndWordsFollowItsShare) {
    const std::string names =
        isolated("Alpha") + " \u00B7 " + isolated("Pro") + " \u00B7 " + isolated("studio") + "\n";
    // The wait is counted from the entry's date: 00:01 to 02:14 is 2 hr, 13 min.
    const std::string reset =
        "Resets " + isolated("Thu 2:14\u202FAM") + " (in " + isolated("2 hr, 13 min") + ")";
    const struct {
        double remaining;
        int level;
        std::string summary;
        std::string detail;
        AlertUrgency urgency;
    } cases[] = {
        {60, 0, isolated("Alpha") + ": " + isolated("Week") + " renewed",
         isolated("60%") + " left (" + isolated("Week") + ")", AlertUrgency::normal},
        {20.5, 0, isolated("Alpha") + ": " + isolated("Week") + " renewed",
         isolated("20%") + " left (" + isolated("Week") + ")", AlertUrgency::normal},
        {20, 1, isolated("Alpha") + ": " + isolated("20%") + " left (" + isolated("Week") + ")",
         reset, AlertUrgency::normal},
        {5, 2, isolated("Alpha") + ": " + isolated("5%") + " left (" + isolated("Week") + ")",
         reset, AlertUrgency::normal},
        {0, 3, isolated("Alpha") + ": " + isolated("Week") + " used up", reset,
         AlertUrgency::critical},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.remaining);
        const auto alerts = alertsOf(snapshotOf({week(given.remaining)}));
        ASSERT_EQ(alerts.gauges.size(), 1U);
        const AlertGauge& gauge = alerts.gauges.front();
        // Kind, report id and window id are joined by line breaks. The level is not part of the
        // key, so it stays the same as the share falls.
        EXPECT_EQ(gauge.key, "quota\nstudio/alpha\nweek");
        EXPECT_EQ(gauge.kind, GaugeKind::quota);
        EXPECT_EQ(gauge.level, given.level);
        EXPECT_EQ(gauge.summary, given.summary);
        EXPECT_EQ(gauge.body, names + given.detail);
        EXPECT_EQ(gauge.urgency, given.urgency);
        EXPECT_EQ(gauge.renewsAt, week(0).resetDate());
    }
}

// What is not known changes nothing: no gauge for a stale or unavailable report, for a window
// past its reset, or for a balance without an amount or a threshold for its unit.
TEST(QuotaAlerts, OnlyWhatIsKnownIsAGauge) {
    const AlertRequest balances{.shareThresholds = {20, 5}, .balanceThresholds = {{"USD", 5}}};
    const auto keys = [](const platform::WidgetAlerts& alerts) {
        std::vector<std::string> found;
        for (const AlertGauge& gauge : alerts.gauges) found.push_back(gauge.key);
        return found;
    };
    EXPECT_EQ(keys(alertsOf(snapshotOf({week(10)}, {}, "error"))), std::vector<std::string>{});
    // 240 s after 00:01:00 is 00:05:00, the very moment of staleness, so that moment already
    // counts as stale.
    EXPECT_EQ(keys(alertsOf(snapshotOf({week(10)}), aMinuteLater + Seconds{240})),
              std::vector<std::string>{});  // stale
    // The 5h window has no share, so it is skipped without affecting its neighbour.
    EXPECT_EQ(keys(alertsOf(snapshotOf({week(10), QuotaWindow{.id = "5h", .label = "5h"}}))),
              std::vector<std::string>{"quota\nstudio/alpha\nweek"});
    // Only credit passes: 4.5 is below the 5 set for USD, and its unit usd matches in spite of the
    // case. There is no threshold for eur, and the last balance has no amount.
    const auto credit = alertsOf(
        snapshotOf(
            {}, {QuotaBalance{.id = "credit", .label = "Credit", .remaining = 4.5, .unit = "usd"},
                 QuotaBalance{.id = "eur", .label = "Euro", .remaining = 1, .unit = "eur"},
                 QuotaBalance{.id = "none", .label = "None", .unit = "usd"}}),
        aMinuteLater, balances);
    ASSERT_EQ(keys(credit), std::vector<std::string>{"balance\nstudio/alpha\ncredit"});
    EXPECT_EQ(credit.gauges.front().level, 1);
    EXPECT_EQ(credit.gauges.front().summary, isolated("Alpha") + ": " + isolated("4.5 USD") +
                                                 " left (" + isolated("Credit") + ")");
}

TEST(QuotaAlerts, DataLongOutOfDateAreAGauge) {
    const AlertRequest request{.shareThresholds = {20, 5}, .staleAfter = Seconds{30 * 60}};
    // Stale five minutes after publication; told 30 minutes after that.
    const Date due = Date{Seconds{published / 1000 + 35 * 60}};
    // At 00:34 the data have been stale since 00:05, which is short of the 30 minutes in
    // staleAfter. The gauge is therefore present at level 0, and refreshAt names 00:35 as the
    // moment its level changes.
    const auto before = alertsOf(snapshotOf({week(50)}), due - Seconds{60}, request);
    ASSERT_EQ(before.gauges.size(), 1U);  // stale: the window is no gauge
    EXPECT_EQ(before.gauges.front().key, "data");
    EXPECT_EQ(before.gauges.front().level, 0);
    EXPECT_EQ(before.gauges.front().summary, "Quota data up to date again");
    EXPECT_EQ(before.refreshAt, due);

    const auto after = alertsOf(snapshotOf({week(50)}), due + Seconds{60}, request);
    EXPECT_EQ(after.gauges.front().level, 1);
    EXPECT_EQ(after.gauges.front().summary, "Data out of date");
    EXPECT_EQ(after.gauges.front().body,
              "Updated " + isolated("30 min. ago"));  // the age's coarse step
    // With the gauge at level 1 there is no later moment to refresh for.
    EXPECT_EQ(after.refreshAt, std::nullopt);

    // Nothing published yet: no data to have gone quiet.
    EXPECT_TRUE(alertsOf(QuotaSnapshot::empty(), due, request).gauges.empty());
}

}  // namespace
}  // namespace oru
