/*
 * Checks how a report is reduced to a single QuotaState and when a share counts as low. The state
 * table is evaluated at two moments, one soon after publication and one exactly at expiry, and
 * runs each report through isStale and both forms of quotaState, so the three cannot drift apart.
 * The second test probes the low threshold on both scales, as a fraction and as a percentage.
 */
#include "model/QuotaState.hpp"

#include "model/QuotaSnapshot.hpp"

#include "support/WorkedExample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

namespace oru {
namespace {

using platform::Date;
using platform::Seconds;
using testing::newYear2026;

constexpr double published = 1'767'225'600'000;  // newYear2026, in milliseconds
const Date fresh{Seconds{newYear2026 + 60}};
// The boundary itself already counts as stale: at 299.999 seconds the same report still shows its
// windows.
const Date expired{Seconds{newYear2026 + 300}};  // exactly 300 seconds after publication

const QuotaWindow fiveHours{.id = "5h", .label = "5h", .remainingPct = 60};
const QuotaBalance credit{.id = "c", .label = "Credit", .remaining = 5, .unit = "usd"};

// The defaults give an available report with no observation time, so staleness then depends on the
// snapshot's publication time alone.
QuotaReport report(std::vector<QuotaWindow> windows, std::vector<QuotaBalance> balances = {},
                   std::string status = "available",
                   std::optional<double> observedAt = std::nullopt) {
    return QuotaReport{.id = "r",
                       .status = std::move(status),
                       .windows = std::move(windows),
                       .balances = std::move(balances),
                       .observedAt = observedAt};
}

// Where several states could apply, the case fixes which one wins, for example an expired report
// with status "error" is stale. An observation time can only shorten the life of a report:
// observed 600 seconds before publication, it is stale at fresh, 660 seconds on, but observed 600
// seconds after, it still expires with the snapshot.
TEST(QuotaState, OneStateInOrderStaleUnavailableWindowsBalanceNoQuota) {
    const QuotaSnapshot snapshot{.updatedAt = published};
    const struct {
        const char* name;
        QuotaReport report;
        Date at;
        QuotaState expected;
    } cases[] = {
        {"a window", report({fiveHours}), fresh, QuotaState::windows},
        {"windows before balances", report({fiveHours}, {credit}), fresh, QuotaState::windows},
        {"a window without any figure still counts",
         report({QuotaWindow{.id = "5h", .label = "5h"}}), fresh, QuotaState::windows},
        {"a balance alone", report({}, {credit}), fresh, QuotaState::balance},
        {"a balance without an amount", report({}, {{"c", "Credit", std::nullopt, "usd"}}), fresh,
         QuotaState::balance},
        {"neither", report({}), fresh, QuotaState::noQuota},
        {"unavailable before its windows", report({fiveHours}, {}, "error"), fresh,
         QuotaState::unavailable},
        {"an empty status", report({}, {}, ""), fresh, QuotaState::unavailable},
        {"a status differing in case", report({fiveHours}, {}, "Available"), fresh,
         QuotaState::unavailable},
        {"a status with a trailing space", report({fiveHours}, {}, "available "), fresh,
         QuotaState::unavailable},
        {"stale exactly at the expiry", report({fiveHours}), expired, QuotaState::stale},
        {"fresh a millisecond before it", report({fiveHours}), Date{Seconds{newYear2026 + 299.999}},
         QuotaState::windows},
        {"stale wins over unavailable", report({fiveHours}, {}, "error"), expired,
         QuotaState::stale},
        {"stale wins over no quota", report({}), expired, QuotaState::stale},
        {"an old observation makes it stale earlier",
         report({fiveHours}, {}, "available", published - 600'000), fresh, QuotaState::stale},
        {"a later observation does not keep it fresh",
         report({fiveHours}, {}, "available", published + 600'000), expired, QuotaState::stale},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // The expected state also serves as the expected staleness, so the table needs no second
        // column.
        EXPECT_EQ(isStale(snapshot, given.report, given.at), given.expected == QuotaState::stale);
        EXPECT_EQ(quotaState(snapshot, given.report, given.at), given.expected);
        // A view handed the staleness with the report decides the same.
        EXPECT_EQ(quotaState(given.report, given.expected == QuotaState::stale), given.expected);
    }
}

TEST(QuotaState, LowIsBelowAFifthOfTheWhole) {
    // Comparisons with NaN are false, and the tables expect a share that is not a number to be
    // reported as not low.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double share;
        bool low;
    } shares[] = {
        {0, true},    {std::nextafter(lowShareThreshold, 0.0), true},
        {0.2, false}, {std::nextafter(lowShareThreshold, 1.0), false},
        {1, false},   {nan, false},
    };
    for (const auto& given : shares) {
        // Seventeen digits tell neighbouring doubles apart. With the default precision, the values
        // on either side of the threshold would both print as 0.2.
        SCOPED_TRACE(::testing::Message() << "share " << std::setprecision(17) << given.share);
        EXPECT_EQ(isLow(given.share), given.low);
    }
    // The same limit on a scale of 0 to 100, where 20 itself is not low. Since 19.5 would round to
    // 20, its low result shows that the figure is compared unrounded.
    const struct {
        double percent;
        bool low;
    } percentages[] = {
        {0, true},    {19.5, true}, {std::nextafter(20.0, 0.0), true}, {20, false}, {60, false},
        {100, false}, {nan, false},
    };
    for (const auto& given : percentages) {
        SCOPED_TRACE(::testing::Message()
                     << "percentage " << std::setprecision(17) << given.percent);
        EXPECT_EQ(isLowPercentage(given.percent), given.low);
    }
}

}  // namespace
}  // namespace oru
