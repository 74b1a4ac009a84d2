/*
 * Checks three answers of a timeline schedule: the entry shown at a moment, the date of the
 * reload, and the next moment to wake. The present is passed in as an argument, so no clock is
 * involved and each table row stands alone. The reload date is one of the two candidates for the
 * next moment, so the last test builds on the rules the second one pins down.
 */
#include "platform/widgetkit/TimelineSchedule.hpp"

#include <gtest/gtest.h>

namespace oru::platform {
namespace {

// Fractions are allowed, so a row can probe just before a boundary, as 1099.999 does.
constexpr Date at(double seconds) {
    return Date{Seconds{seconds}};
}

// A timeline received at 1000 with entries at 1000, 1100 and 1200.
TimelineSchedule threeEntries(TimelineReloadPolicy policy) {
    return TimelineSchedule{
        .entryDates = {at(1000), at(1100), at(1200)}, .policy = policy, .receivedAt = at(1000)};
}

TEST(TimelineSchedule, ShowsTheLatestEntryWhoseDateHasCome) {
    const auto schedule = threeEntries(TimelineReloadPolicy::never());
    const struct {
        double now;
        std::size_t shown;
    } cases[] = {
        {900, 0},                             // before any entry: the first
        {1000, 0}, {1099.999, 0}, {1100, 1},  // an entry is shown from its own date on
        {1200, 2}, {99999, 2},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << "now " << given.now);
        EXPECT_EQ(schedule.shownEntry(at(given.now)), given.shown);
    }
    // Without entries there is no index to give, which must stay distinct from 0, the answer
    // before the first entry's date.
    EXPECT_EQ(TimelineSchedule{}.shownEntry(at(1000)), std::nullopt);
}

TEST(TimelineSchedule, ReloadsWhenThePolicySaysButNeverWithoutPause) {
    // The reload comes no sooner than 60 seconds after receipt, whatever the policy. Received at
    // 1000, a wish for 1010 becomes 1060, while 1300 stands. The end is the last entry's date,
    // here 1200; a lone entry at 1000 is raised to 1060.
    const struct {
        const char* name;
        TimelineSchedule schedule;
        std::optional<Date> reload;
    } cases[] = {
        {"after a later moment", threeEntries(TimelineReloadPolicy::after(at(1300))), at(1300)},
        {"after a moment too soon", threeEntries(TimelineReloadPolicy::after(at(1010))), at(1060)},
        {"after a moment already past", threeEntries(TimelineReloadPolicy::after(at(500))),
         at(1060)},
        {"at the end", threeEntries(TimelineReloadPolicy::atEnd()), at(1200)},
        {"at the end of an instant timeline",
         TimelineSchedule{{at(1000)}, TimelineReloadPolicy::atEnd(), at(1000)}, at(1060)},
        {"at the end of no entries", TimelineSchedule{{}, TimelineReloadPolicy::atEnd(), at(1000)},
         at(1060)},
        {"never", threeEntries(TimelineReloadPolicy::never()), std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(given.schedule.reloadDate(), given.reload);
    }
}

TEST(TimelineSchedule, NextMomentIsTheNearerOfTheNextEntryAndTheReload) {
    const auto later = threeEntries(TimelineReloadPolicy::after(at(1300)));
    const auto sooner = threeEntries(TimelineReloadPolicy::after(at(1150)));
    const auto never = threeEntries(TimelineReloadPolicy::never());
    const struct {
        const char* name;
        // A reference, so the schedules above must outlive the table.
        const TimelineSchedule& schedule;
        double now;
        std::optional<Date> next;
    } cases[] = {
        {"the next entry", later, 1000, at(1100)},
        {"just before an entry", later, 1099.5, at(1100)},
        {"at an entry: the one after", later, 1100, at(1200)},
        {"after the last entry: the reload", later, 1200, at(1300)},
        {"a reload before the next entry", sooner, 1100, at(1150)},
        {"nothing left without a reload", never, 1200, std::nullopt},
        {"a reload that is due is not a next moment", later, 1300, std::nullopt},
    };
    // Only moments strictly after now count: from 1100, the entry at 1200 and the reload at 1150
    // give 1150. At 1300 a reload due at 1300 gives nothing, so a caller has to check for a due
    // reload separately.
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(given.schedule.nextMoment(at(given.now)), given.next);
    }
}

}  // namespace
}  // namespace oru::platform
