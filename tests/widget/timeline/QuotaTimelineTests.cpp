/*
 * Checks how a quota snapshot becomes a widget timeline: one entry at the requested moment, then
 * one at each later moment when a shown report's window resets or data turn stale. The first tests
 * call the static timeline function with a snapshot and a fixed date and compare the entries'
 * dates. The later ones go through a provider that reads a stored document from a temporary
 * directory and takes its date from a fixed clock. Snapshot and observation times are in
 * milliseconds, entry dates in seconds, so the two differ by a factor of 1000.
 */
#include "widget/timeline/QuotaTimeline.hpp"

#include "model/SnapshotDecoder.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/DefaultFileManager.hpp"

#include "support/TemporaryDirectory.hpp"
#include "support/UntouchableFileManager.hpp"
#include "support/WorkedExample.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

namespace oru {
namespace {

using platform::Date;
using platform::Seconds;
using testing::newYear2026;

constexpr double now = newYear2026 + 60;  // 2026-01-01T00:01:00Z

QuotaWindow resettingAt(std::string id, const char* resetsAt) {
    return QuotaWindow{.id = std::move(id), .label = "W", .usedPct = 10, .resetsAt = resetsAt};
}

// observedAt is in milliseconds, like updatedAt. Left out, the report expires with the snapshot,
// 300 s after publication; given as 30 s before publication, it expires at second 270.
QuotaReport available(std::string id, std::vector<QuotaWindow> windows,
                      std::optional<double> observedAt = std::nullopt) {
    return QuotaReport{.id = std::move(id),
                       .status = "available",
                       .windows = std::move(windows),
                       .observedAt = observedAt};
}

std::vector<double> datesOf(const platform::Timeline<QuotaEntry>& timeline) {
    std::vector<double> dates;
    for (const QuotaEntry& entry : timeline.entries)
        dates.push_back(entry.date.time_since_epoch().count());
    return dates;
}

// A snapshot goes stale 300 s after updatedAt, and a report 300 s after its observation if that
// comes earlier. An observation 5 ms after publication therefore adds no entry at 300.005, while
// one 30 s before adds 270. Resets count only strictly between now and the report's expiry:
// 00:02:30.5 gives 150.5, but those at 00:01:00 and 03:00:00 give nothing.
TEST(QuotaTimeline, PlacesEntriesAtNowAndAtEveryComingChange) {
    const double published = newYear2026 * 1000;  // 60 s before now
    // At most two reports contribute. With three unpinned ones, the third would have added 120
    // from its reset and 270 from its observation, and neither is expected. With a pin on b and
    // only two reports, both resets stay in, at 120 and 240.
    const struct {
        const char* name;
        QuotaSnapshot snapshot;
        std::vector<double> expected;
    } cases[] = {
        {"empty snapshot: now only", QuotaSnapshot::empty(), {now}},
        {"fresh snapshot without reports: now and its staleness",
         QuotaSnapshot{.updatedAt = published},
         {now, newYear2026 + 300}},
        {"stale snapshot: its past moments are left out",
         QuotaSnapshot{.updatedAt = published - 600'000,
                       .reports = {available("a", {resettingAt("w", "2025-12-31T23:59:00Z")})}},
         {now}},
        {"report expiry equal to the snapshot's staleness counts once",
         QuotaSnapshot{.updatedAt = published, .reports = {available("a", {}, published + 5)}},
         {now, newYear2026 + 300}},
        {"earlier observation: its own expiry",
         QuotaSnapshot{.updatedAt = published, .reports = {available("a", {}, published - 30'000)}},
         {now, newYear2026 + 270, newYear2026 + 300}},
        {"reset between now and expiry; resets at, after and before are left out",
         QuotaSnapshot{.updatedAt = published,
                       .reports = {available("a", {resettingAt("between", "2026-01-01T00:02:30.5Z"),
                                                   resettingAt("atExpiry", "2026-01-01T00:05:00Z"),
                                                   resettingAt("after", "2026-01-01T03:00:00Z"),
                                                   resettingAt("atNow", "2026-01-01T00:01:00Z"),
                                                   resettingAt("past", "2025-12-31T00:00:00Z"),
                                                   resettingAt("unreadable", "tomorrow")})}},
         {now, newYear2026 + 150.5, newYear2026 + 300}},
        {"equal resets of two reports count once, in ascending order",
         QuotaSnapshot{.updatedAt = published,
                       .reports = {available("a", {resettingAt("w", "2026-01-01T00:03:00Z"),
                                                   resettingAt("v", "2026-01-01T00:02:00Z")}),
                                   available("b", {resettingAt("w", "2026-01-01T00:03:00.000Z")})}},
         {now, newYear2026 + 120, newYear2026 + 180, newYear2026 + 300}},
        {"the third selected report contributes nothing",
         QuotaSnapshot{.updatedAt = published,
                       .reports = {available("a", {}), available("b", {}),
                                   available("c", {resettingAt("w", "2026-01-01T00:02:00Z")},
                                             published - 30'000)}},
         {now, newYear2026 + 300}},
        {"only selected reports count: the pin decides",
         QuotaSnapshot{.updatedAt = published,
                       .pinnedId = "b",
                       .reports = {available("a", {resettingAt("w", "2026-01-01T00:02:00Z")}),
                                   available("b", {resettingAt("w", "2026-01-01T00:04:00Z")})}},
         {now, newYear2026 + 120, newYear2026 + 240, newYear2026 + 300}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        auto timeline = QuotaTimeline::timeline(given.snapshot, Date{Seconds{now}});
        EXPECT_EQ(datesOf(timeline), given.expected);
        // The reload is due 300 s after the requested moment in each case, even for the empty and
        // the already stale snapshot, which have no later entry.
        EXPECT_EQ(timeline.policy, platform::TimelineReloadPolicy::after(Date{Seconds{now + 300}}));
        for (const QuotaEntry& entry : timeline.entries) {
            EXPECT_EQ(entry.snapshot(), given.snapshot);
        }
    }
}

TEST(QuotaTimeline, WorkedExample) {
    auto snapshot = decodeSnapshot(testing::workedExample);
    ASSERT_TRUE(snapshot.has_value());
    // "studio/beta" and "studio/alpha" are shown; alpha turns stale at 00:04, before its
    // windows reset, and beta with the snapshot at 00:05.
    EXPECT_EQ(datesOf(QuotaTimeline::timeline(*snapshot, Date{Seconds{now}})),
              (std::vector<double>{now, newYear2026 + 240, newYear2026 + 300}));
}

// Fifty-nine distinct resets, from 00:02:01 to 00:02:59, all fall between now and the staleness at
// 00:05:00. With the entries at those two moments that makes 61.
TEST(QuotaTimeline, EntriesShareOneSnapshot) {
    std::vector<QuotaWindow> windows;
    for (int second = 1; second < 60; ++second) {
        const std::string at = "2026-01-01T00:02:" + std::string(second < 10 ? "0" : "") +
                               std::to_string(second) + "Z";
        windows.push_back(resettingAt("w" + std::to_string(second), at.c_str()));
    }
    const QuotaSnapshot snapshot{.updatedAt = newYear2026 * 1000,
                                 .reports = {available("a", std::move(windows))}};
    const auto timeline = QuotaTimeline::timeline(snapshot, Date{Seconds{now}});
    ASSERT_EQ(timeline.entries.size(), 61U);
    for (const QuotaEntry& entry : timeline.entries) {
        // Addresses are compared because 61 equal copies would pass a comparison by value. This
        // needs snapshot() to return a reference.
        EXPECT_EQ(&entry.snapshot(), &timeline.entries.front().snapshot());
    }
    EXPECT_EQ(timeline.entries.front().snapshot(), snapshot);
    // A copied entry shares it too, and compares equal to one holding an equal snapshot.
    const QuotaEntry copied = timeline.entries.back();
    EXPECT_EQ(&copied.snapshot(), &timeline.entries.front().snapshot());
    EXPECT_EQ(copied, (QuotaEntry{copied.date, snapshot}));
    EXPECT_NE(copied, (QuotaEntry{copied.date, QuotaSnapshot::empty()}));
}

// The empty state says "stale" from the very entry that the timeline placed for the snapshot's
// staleness, and not an instant earlier, whatever the rounding of the publication's moment.
TEST(QuotaTimeline, TheStalenessEntryShowsTheStaleMessage) {
    // Returns a result instead of asserting, so one check serves both the single value and the
    // sweep, and a wrong message is reported with its updatedAt to 17 significant digits.
    const auto check = [](double updatedAt) {
        const QuotaSnapshot snapshot{.updatedAt = updatedAt, .pinnedId = "nobody"};
        const auto timeline = QuotaTimeline::timeline(snapshot, Date{Seconds{updatedAt / 1000}});
        if (timeline.entries.size() != 2) return ::testing::AssertionFailure() << "entries";
        const Date stale = timeline.entries.back().date;
        // The largest double below the staleness moment, which near 2.1e9 s is about a quarter of
        // a microsecond earlier. If the timeline and emptyMessage rounded the moment differently
        // by one such step, a wrong word would show it.
        const Date before{Seconds{std::nextafter(stale.time_since_epoch().count(), 0.0)}};
        if (snapshot.emptyMessage(stale) != "stale" ||
            snapshot.emptyMessage(before) != "unavailable") {
            return ::testing::AssertionFailure() << std::setprecision(17) << "at " << updatedAt;
        }
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(check(2198142970615));
    // Whole milliseconds across 2.1e12 to 2.2e12, and some with fractions.
    for (double updatedAt = 2.1e12; updatedAt < 2.2e12; updatedAt += 999'983) {
        // The step gives about 100,000 moments on both sides of 2^31 seconds, where the spacing of
        // doubles widens. The assertion ends the test at the first failure instead of reporting
        // thousands.
        ASSERT_TRUE(check(updatedAt));
        ASSERT_TRUE(check(updatedAt + 0.25));
    }
}

// Members are built in this order and destroyed in reverse, so the directory exists before the
// file manager that points at it, and the clock and file manager outlive the provider made from
// them.
class QuotaTimelineProvider : public ::testing::Test {
protected:
    testing::TemporaryDirectory home;
    platform::DefaultFileManager files{platform::UserDirectories{.dataHome = home.path()}};
    platform::FixedClock clock{Date{Seconds{now}}};
    QuotaTimeline provider{clock, files};
    platform::TimelineProviderContext context;

    // The provider already exists when a test calls this, so the document is seen only because the
    // provider reads it on request.
    void store(const std::string& document) {
        testing::writeFile(home / WidgetConfig::appGroup / "quota.json", document);
    }
};

TEST_F(QuotaTimelineProvider, AnswersEachRequestFromTheStoredSnapshotAtTheClocksMoment) {
    store(testing::workedExample);
    const QuotaSnapshot stored = *decodeSnapshot(testing::workedExample);

    EXPECT_EQ(provider.placeholder(context),
              (QuotaEntry{Date{Seconds{now}}, QuotaSnapshot::empty()}));

    // Expectations inside a callback that never ran would pass unnoticed, so the calls are
    // counted. The count is checked right after the requests, so both callbacks must run before
    // their request returns.
    int calls = 0;
    provider.getSnapshot(context, [&](QuotaEntry entry) {
        ++calls;
        EXPECT_EQ(entry, (QuotaEntry{Date{Seconds{now}}, stored}));
    });
    provider.getTimeline(context, [&](platform::Timeline<QuotaEntry> timeline) {
        ++calls;
        EXPECT_EQ(datesOf(timeline),
                  (std::vector<double>{now, newYear2026 + 240, newYear2026 + 300}));
        EXPECT_EQ(timeline.entries.front().snapshot(), stored);
    });
    EXPECT_EQ(calls, 2);
}

TEST(QuotaTimelinePlaceholder, TouchesNoFile) {
    testing::UntouchableFileManager files;
    platform::FixedClock clock{Date{Seconds{now}}};
    EXPECT_EQ(QuotaTimeline(clock, files).placeholder({}),
              (QuotaEntry{Date{Seconds{now}}, QuotaSnapshot::empty()}));
}

TEST_F(QuotaTimelineProvider, WithoutAStoredSnapshotShowsTheEmptyOneAtNowOnly) {
    provider.getTimeline(context, [&](platform::Timeline<QuotaEntry> timeline) {
        // A failure here leaves only the callback, but keeps the index below from reading an empty
        // list.
        ASSERT_EQ(timeline.entries.size(), 1U);
        EXPECT_EQ(timeline.entries[0], (QuotaEntry{Date{Seconds{now}}, QuotaSnapshot::empty()}));
    });
    // A document that cannot be decoded gives the same empty snapshot as no document, and the
    // request is still answered with an entry.
    store("{ not json");
    provider.getSnapshot(
        context, [&](QuotaEntry entry) { EXPECT_EQ(entry.snapshot(), QuotaSnapshot::empty()); });
}

}  // namespace
}  // namespace oru
