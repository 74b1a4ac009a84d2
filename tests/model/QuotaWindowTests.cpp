/*
 * Checks how much of a quota window is left at a given moment. remaining() turns the used or
 * remaining figure into a share from 0 to 100 and gives nothing once the moment reaches the date
 * that resetDate() reads from the window's text. The tests take the figures, the boundary in time
 * and the date forms one after the other, and then run all three together on a decoded snapshot.
 */
#include "model/QuotaWindow.hpp"

#include "model/SnapshotDecoder.hpp"

#include "support/WorkedExample.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <string>

namespace oru {
namespace {

namespace chrono = std::chrono;
using namespace std::chrono_literals;

using platform::Date;
using platform::Seconds;

constexpr double infinity = std::numeric_limits<double>::infinity();
// NaN equals nothing, itself included, so a NaN that leaked out of remaining() could not pass for
// an expected share; the cases expect an empty optional instead.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// A moment in UTC, taken from the standard library's calendar.
Date utc(chrono::year_month_day day, chrono::seconds time = {}) {
    return Date{chrono::sys_days{day} + time};
}

// Turns dates into plain numbers, which a failed comparison can print; an absent date stays
// absent.
std::optional<double> seconds(std::optional<Date> date) {
    if (!date) return std::nullopt;
    return date->time_since_epoch().count();
}

TEST(QuotaWindow, RemainingShareComesFromTheFiguresWithinZeroToHundred) {
    // A used figure counts as 100 minus itself and is then limited: 130 gives -30 and so 0, -20
    // gives 120 and so 100. A remaining figure takes precedence even when it is useless: with 40
    // used and NaN remaining the share is empty, not 60. Infinite figures are likewise refused and
    // not limited to 0 or 100.
    const struct {
        const char* name;
        std::optional<double> usedPct;
        std::optional<double> remainingPct;
        std::optional<double> share;
    } cases[] = {
        {"remaining as given", {}, 72.5, 72.5},
        {"remaining above 100", {}, 150, 100},
        {"remaining below 0", {}, -5, 0},
        {"used 40", 40, {}, 60},
        {"used 0", 0, {}, 100},
        {"used 100", 100, {}, 0},
        {"used above 100", 130, {}, 0},
        {"used below 0", -20, {}, 100},
        {"neither", {}, {}, std::nullopt},
        {"remaining wins over used", 30, 72.5, 72.5},
        {"remaining wins even when both are the same", 10, 10, 10},
        {"remaining wins and is brought into range", 50, 150, 100},
        {"remaining wins even when not finite", 40, notANumber, std::nullopt},
        {"remaining infinite", {}, infinity, std::nullopt},
        {"remaining minus infinite", {}, -infinity, std::nullopt},
        {"remaining not a number", {}, notANumber, std::nullopt},
        {"used infinite", infinity, {}, std::nullopt},
        {"used minus infinite", -infinity, {}, std::nullopt},
        {"used not a number", notANumber, {}, std::nullopt},
    };
    const Date reset = utc(2026y / chrono::January / 1, 3h);
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const QuotaWindow unbounded{"w", "W", given.usedPct, given.remainingPct, std::nullopt};
        // From long before 1970 to far in the future: without a reset date, time has no say in the
        // share.
        for (const Date at : {Date{Seconds{-1e9}}, Date{Seconds{0}}, reset, Date{Seconds{1e12}}}) {
            SCOPED_TRACE(::testing::Message()
                         << "without reset at " << at.time_since_epoch().count());
            EXPECT_EQ(unbounded.remaining(at), given.share);
        }
        // The same figures with an end in sight must give the same share while the window still
        // runs.
        const QuotaWindow renewed{"w", "W", given.usedPct, given.remainingPct,
                                  "2026-01-01T03:00:00Z"};
        EXPECT_EQ(renewed.remaining(reset + Seconds{-1}), given.share) << "before the reset";
    }
}

TEST(QuotaWindow, RemainingShareEndsAtTheReset) {
    const QuotaWindow whole{"w", "W", 40, {}, "2026-01-01T03:00:00Z"};
    const QuotaWindow fractional{"w", "W", 40, {}, "2026-01-01T03:00:00.250Z"};
    const Date reset = utc(2026y / chrono::January / 1, 3h);
    // The window is open at its end: the reset moment itself already counts as over. The fraction
    // in the text must be kept, or the share would vanish at 0.249 seconds, before the reset at
    // 0.25.
    const struct {
        const char* name;
        const QuotaWindow& window;
        Date at;
        std::optional<double> share;
    } cases[] = {
        {"long before", whole, Date{Seconds{0}}, 60},
        {"a millisecond before", whole, reset + Seconds{-0.001}, 60},
        {"exactly at", whole, reset, std::nullopt},
        {"after", whole, reset + Seconds{1}, std::nullopt},
        {"before a fractional reset", fractional, reset + Seconds{0.249}, 60},
        {"exactly at a fractional reset", fractional, reset + Seconds{0.25}, std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(given.window.remaining(given.at), given.share);
    }
}

TEST(QuotaWindow, ResetDateReadsEitherFormOfInternetDateTime) {
    const double three = utc(2026y / chrono::January / 1, 3h).time_since_epoch().count();
    // Midnight on 5 January at +08:00 is 16:00 UTC on 4 January. A date needs a time, a "T"
    // between the two and a zone; a text lacking one of these gives no date.
    const struct {
        const char* name;
        std::optional<std::string> resetsAt;
        std::optional<double> reset;
    } cases[] = {
        {"absent", std::nullopt, std::nullopt},
        {"whole seconds", "2026-01-01T03:00:00Z", three},
        {"zero fraction, the same moment", "2026-01-01T03:00:00.000Z", three},
        {"fraction", "2026-01-01T03:00:00.5Z", three + 0.5},
        {"offset applied", "2026-01-05T00:00:00+08:00",
         utc(2026y / chrono::January / 4, 16h).time_since_epoch().count()},
        {"date alone", "2026-01-01", std::nullopt},
        {"no zone", "2026-01-01T03:00:00", std::nullopt},
        {"space for T", "2026-01-01 03:00:00Z", std::nullopt},
        {"empty fraction", "2026-01-01T03:00:00.Z", std::nullopt},
        {"empty", "", std::nullopt},
    };
    // Later than each reset in the table, so a share of 60 here can only mean that the window has
    // no end. An unreadable date must not make a window look expired.
    const Date muchLater = utc(2100y / chrono::January / 1);
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const QuotaWindow window{"w", "W", 40, {}, given.resetsAt};
        EXPECT_EQ(seconds(window.resetDate()), given.reset);
        if (!given.reset) {
            EXPECT_EQ(window.remaining(muchLater), 60) << "a window without end";
        }
    }
}

TEST(QuotaWindow, WorkedExampleThroughTheSnapshotReader) {
    const auto snapshot = decodeSnapshot(testing::workedExample);
    ASSERT_TRUE(snapshot.has_value());
    // Stops the test before reports[0] is read from an empty list.
    ASSERT_FALSE(snapshot->reports.empty());
    const auto& windows = snapshot->reports[0].windows;
    const auto window = [&](const std::string& id) {
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [&](const QuotaWindow& w) { return w.id == id; });
        // An ASSERT would not compile here, because it returns without a value and this lambda
        // returns a window. A missing id is therefore noted as a failure and an empty window
        // handed back, so that the end iterator is not dereferenced.
        EXPECT_NE(found, windows.end()) << id;
        return found == windows.end() ? QuotaWindow{} : *found;
    };
    const QuotaWindow fiveHours = window("5h");
    const QuotaWindow week = window("week");

    EXPECT_EQ(seconds(fiveHours.resetDate()),
              utc(2026y / chrono::January / 1, 3h).time_since_epoch().count());
    EXPECT_EQ(seconds(week.resetDate()),
              utc(2026y / chrono::January / 4, 16h).time_since_epoch().count());

    // Both windows still run. The first has 40 used and so 60 left; the second carries 30 used and
    // 72.5 remaining, which do not add up to 100, so 72.5 instead of 70 shows which figure won.
    const Date minuteAfterMidnight = utc(2026y / chrono::January / 1, 1min);
    EXPECT_EQ(fiveHours.remaining(minuteAfterMidnight), 60);
    EXPECT_EQ(week.remaining(minuteAfterMidnight), 72.5);

    // The first window's reset moment, while the second runs on until 16:00 UTC on 4 January.
    const Date threeOClock = utc(2026y / chrono::January / 1, 3h);
    EXPECT_EQ(fiveHours.remaining(threeOClock), std::nullopt);
    EXPECT_EQ(week.remaining(threeOClock), 72.5);
}

}  // namespace
}  // namespace oru
