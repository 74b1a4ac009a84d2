#include "platform/widgetkit/ServiceLoop.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace oru::platform {

// Failures print the step, not its bytes.
void PrintTo(const Step& step, std::ostream* out) {
    *out << "{draw: ";
    if (step.draw) {
        *out << "entry " << step.draw->entry << " in " << step.draw->timeZone.identifier;
        if (const auto scheme = step.draw->preferred.colorScheme) {
            *out << (*scheme == views::ColorScheme::dark ? " dark" : " light");
        }
        if (const auto contrast = step.draw->preferred.contrast) {
            *out << (*contrast == views::ColorSchemeContrast::increased ? " increased"
                                                                        : " standard");
        }
    } else {
        *out << "none";
    }
    *out << ", wake: ";
    if (!step.wake) {
        *out << "unchanged";
    } else if (step.wake->moment) {
        *out << "at " << step.wake->moment->time_since_epoch().count();
    } else {
        *out << "never";
    }
    *out << "}";
}

namespace {

constexpr Date at(double seconds) {
    return Date{Seconds{seconds}};
}

// A clock the test sets by hand.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Date moment) : moment_(moment) {}
    [[nodiscard]] Date now() const override { return moment_; }
    void set(Date moment) { moment_ = moment; }

private:
    Date moment_;
};

const TimeZone utc{"UTC"};
const TimeZone berlin{"Europe/Berlin"};
constexpr const char* kind = "QuotaWidget";

// Draws `entry` in `zone` and wakes at `wake` (never without one).
Step drawing(std::size_t entry, std::optional<double> wake, const TimeZone& zone = utc,
             const PreferredAppearance& preferred = {}) {
    return Step{.draw = DrawRequest{entry, zone, preferred},
                .wake = Wake{wake ? std::optional(at(*wake)) : std::nullopt}};
}

// Draws nothing and wakes at `wake` (never without one).
Step waking(std::optional<double> wake) {
    return Step{.draw = std::nullopt, .wake = Wake{wake ? std::optional(at(*wake)) : std::nullopt}};
}

// An entry that shows a text, and one that cannot be compared.
struct Saying {
    Date date;
    std::string text;
    friend bool operator==(const Saying&, const Saying&) = default;
};
struct Unequal {
    Date date;
};

// A timeline of these entries, with the policy `policy`.
template <class Entry>
AnyTimeline timelineOf(std::vector<Entry> entries,
                       TimelineReloadPolicy policy = TimelineReloadPolicy::never()) {
    return AnyTimeline(Timeline<Entry>{std::move(entries), policy}, {});
}

// A timeline of entries at these dates that never show the same as another's.
AnyTimeline datedAt(const std::vector<Date>& dates, TimelineReloadPolicy policy) {
    std::vector<Unequal> entries;
    for (Date date : dates) entries.push_back(Unequal{date});
    return timelineOf(std::move(entries), policy);
}

// A loop whose provider answers with `timeline` (entries at 1000, 1100 and 1200 unless a test
// changes it), taking `answerTakes` seconds of the clock to answer; the clock starts at 1000.
class ServiceLoopTest : public ::testing::Test {
protected:
    ManualClock clock{at(1000)};
    AnyTimeline timeline = datedAt({at(1000), at(1100), at(1200)}, TimelineReloadPolicy::never());
    double answerTakes = 0;
    int fetches = 0;
    ServiceLoop loop{kind, clock, [this] {
                         ++fetches;
                         clock.set(clock.now() + Seconds{answerTakes});
                         return timeline;
                     }};
};

TEST_F(ServiceLoopTest, StartsByDrawingTheEntryShownNowAndWakesAtTheScheduleNextMoment) {
    clock.set(at(1150));
    timeline = datedAt(timeline.entryDates(), TimelineReloadPolicy::after(at(1300)));

    const Step step = loop.started({}, utc);

    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(step, drawing(1, 1200));
    const TimelineSchedule schedule{timeline.entryDates(), timeline.policy(), at(1150)};
    EXPECT_EQ(step.wake, Wake{schedule.nextMoment(at(1150))});
}

TEST_F(ServiceLoopTest, TheTimerDrawsEachEntryAtItsDateAndNothingElse) {
    loop.started({}, utc);
    const struct {
        double now;
        Step step;
    } wakes[] = {
        {1050, waking(1100)},      // woke early: nothing changed
        {1100, drawing(1, 1200)},  // an entry's date: that entry
        {1100, waking(1200)},      // again at the same moment: drawn already
        {1200, drawing(2, {})},    // the last entry: nothing left to wake for
        {5000, waking({})},
    };
    for (const auto& wake : wakes) {
        SCOPED_TRACE(wake.now);
        clock.set(at(wake.now));
        EXPECT_EQ(loop.timerFired(utc), wake.step);
    }
    EXPECT_EQ(fetches, 1);
}

TEST_F(ServiceLoopTest, OnlyARequestForTheWidgetsOwnKindFetchesAndRedraws) {
    const struct {
        const char* name;
        std::vector<std::string> kinds;
        int fetches;
    } cases[] = {
        {"no request", {}, 1},
        {"another kind", {"OtherWidget"}, 1},
        {"the kind in other letter case", {"quotawidget"}, 1},
        {"a longer kind", {"QuotaWidget2"}, 1},
        {"the kind", {kind}, 2},
        {"the kind among others", {"OtherWidget", kind}, 2},
        {"the kind twice: one timeline", {kind, kind}, 2},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        clock.set(at(1000));
        int fetched = 0;
        ServiceLoop fresh{kind, clock, [&] {
                              ++fetched;
                              return timeline;
                          }};
        fresh.started({}, utc);
        clock.set(at(1050));

        const Step step = fresh.reloadRequested(given.kinds, utc);

        EXPECT_EQ(fetched, given.fetches);
        // A request that is not for this widget leaves even the timer alone.
        EXPECT_EQ(step, given.fetches > 1 ? drawing(0, 1100) : Step{});
    }
}

TEST_F(ServiceLoopTest, ATimelineWhoseEntriesCannotBeComparedIsDrawnAgain) {
    loop.started({}, utc);
    const std::vector<std::string> kinds{kind};

    EXPECT_EQ(loop.reloadRequested(kinds, utc), drawing(0, 1100));
    EXPECT_EQ(loop.reloadRequested(kinds, utc), drawing(0, 1100));
    EXPECT_EQ(fetches, 3);
}

TEST_F(ServiceLoopTest, ANewTimelineIsDrawnOnlyWhenItsEntryShowsSomethingElse) {
    // Drawn: "a" from 1000 until 1100, when "b" comes; the request comes at 1050.
    const std::vector<std::string> kinds{kind};
    const struct {
        const char* name;
        AnyTimeline next;
        Step step;
    } cases[] = {
        {"the same from now on", timelineOf<Saying>({{at(1050), "a"}, {at(1100), "b"}}),
         waking(1100)},
        {"the same from the drawn entry's date", timelineOf<Saying>({{at(1000), "a"}}), waking({})},
        {"the same, the new timeline's second entry",
         timelineOf<Saying>({{at(900), "z"}, {at(1020), "a"}}), waking({})},
        {"another text", timelineOf<Saying>({{at(1050), "b"}}), drawing(0, {})},
        // Shown before its date as the first entry, but dated where "a" no longer holds.
        {"the same dated when the drawn one ends", timelineOf<Saying>({{at(1100), "a"}}),
         drawing(0, 1100)},
        {"the same dated before the drawn one", timelineOf<Saying>({{at(990), "a"}}),
         drawing(0, {})},
        {"entries without equality", timelineOf<Unequal>({{at(1050)}}), drawing(0, {})},
        {"no entries: the pictures stay", timelineOf<Saying>({}), waking({})},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        clock.set(at(1000));
        AnyTimeline answer = timelineOf<Saying>({{at(1000), "a"}, {at(1100), "b"}});
        ServiceLoop fresh{kind, clock, [&] { return answer; }};
        ASSERT_EQ(fresh.started({}, utc), drawing(0, 1100));

        clock.set(at(1050));
        answer = given.next;
        EXPECT_EQ(fresh.reloadRequested(kinds, utc), given.step);
    }
}

TEST_F(ServiceLoopTest, AfterATimelineThatDrewNothingItsOwnEntriesAreFollowed) {
    const std::vector<std::string> kinds{kind};
    AnyTimeline answer = timelineOf<Saying>({{at(1000), "a"}, {at(1100), "b"}});
    ServiceLoop fresh{kind, clock, [&] { return answer; }};
    fresh.started({}, utc);

    // "a" until 1200 now, then "c"; the time zone and the scheme still redraw.
    clock.set(at(1050));
    answer = timelineOf<Saying>({{at(1050), "a"}, {at(1200), "c"}},
                                TimelineReloadPolicy::after(at(1300)));
    EXPECT_EQ(fresh.reloadRequested(kinds, utc), waking(1200));
    clock.set(at(1100));
    EXPECT_EQ(fresh.timerFired(utc), waking(1200));
    EXPECT_EQ(fresh.timerFired(berlin), drawing(0, 1200, berlin));
    clock.set(at(1200));
    EXPECT_EQ(fresh.timerFired(berlin), drawing(1, 1300, berlin));

    // The policy's reload brings "c" again: nothing to draw, and the timer follows the new one.
    answer = timelineOf<Saying>({{at(1300), "c"}}, TimelineReloadPolicy::after(at(1600)));
    clock.set(at(1300));
    EXPECT_EQ(fresh.timerFired(berlin), waking(1600));
    EXPECT_EQ(fresh.appearanceChanged({.colorScheme = views::ColorScheme::dark}, berlin),
              drawing(0, 1600, berlin, {.colorScheme = views::ColorScheme::dark}));
}

TEST_F(ServiceLoopTest, FetchesAnewOnceTheReloadDateHasCome) {
    timeline = datedAt({at(1000)}, TimelineReloadPolicy::after(at(1300)));
    EXPECT_EQ(loop.started({}, utc), drawing(0, 1300));

    timeline = datedAt({at(1300), at(1400)}, TimelineReloadPolicy::never());
    clock.set(at(1299));
    EXPECT_EQ(loop.timerFired(utc), waking(1300));
    EXPECT_EQ(fetches, 1);
    clock.set(at(1300));
    EXPECT_EQ(loop.timerFired(utc), drawing(0, 1400));
    EXPECT_EQ(fetches, 2);
}

TEST_F(ServiceLoopTest, TheReloadPolicyCountsFromTheProvidersAnswer) {
    // The provider takes ten seconds: the timeline came at 1010, and a policy already past asks
    // again no sooner than a minute after that.
    answerTakes = 10;
    timeline = datedAt({at(1000)}, TimelineReloadPolicy::after(at(900)));

    EXPECT_EQ(loop.started({}, utc),
              drawing(0, 1010 + TimelineSchedule::minimumReloadInterval.count()));
}

TEST_F(ServiceLoopTest, AReloadThatTakesTimeShowsTheEntryOfThePresentAfterIt) {
    timeline = datedAt({at(1000)}, TimelineReloadPolicy::after(at(1300)));
    loop.started({}, utc);

    // Woken at 1300, the new timeline comes at 1310, when its second entry is the one shown.
    answerTakes = 10;
    timeline = datedAt({at(1300), at(1305), at(1320)}, TimelineReloadPolicy::never());
    clock.set(at(1300));
    EXPECT_EQ(loop.timerFired(utc), drawing(1, 1320));
}

TEST_F(ServiceLoopTest, ASettingOfTheClockFetchesAnew) {
    clock.set(at(1150));
    EXPECT_EQ(loop.started({}, utc), drawing(1, 1200));

    // Set back: the entry of the new present, from a new timeline.
    clock.set(at(1020));
    EXPECT_EQ(loop.clockSet(utc), drawing(0, 1100));
    // Set to the same present: still a new timeline, drawn again.
    EXPECT_EQ(loop.clockSet(utc), drawing(0, 1100));
    EXPECT_EQ(fetches, 3);
}

TEST_F(ServiceLoopTest, AChangeOfTimeZoneRedraws) {
    loop.started({}, utc);
    clock.set(at(1050));

    EXPECT_EQ(loop.timerFired(berlin), drawing(0, 1100, berlin));
    EXPECT_EQ(loop.timerFired(berlin), waking(1100));
    EXPECT_EQ(loop.timerFired(utc), drawing(0, 1100, utc));
    EXPECT_EQ(fetches, 1);
}

TEST_F(ServiceLoopTest, AChangeOfTheDesktopsPreferredAppearanceRedraws) {
    using enum views::ColorScheme;
    using enum views::ColorSchemeContrast;
    loop.started({}, utc);
    const PreferredAppearance darkIncreased{.colorScheme = dark, .contrast = increased};
    const struct {
        const char* name;
        PreferredAppearance preferred;
        Step step;
    } changes[] = {
        {"still no preference", {}, Step{}},
        {"dark", {.colorScheme = dark}, drawing(0, 1100, utc, {.colorScheme = dark})},
        {"dark again", {.colorScheme = dark}, Step{}},
        {"light", {.colorScheme = light}, drawing(0, 1100, utc, {.colorScheme = light})},
        // Drawn the same as light, but a change of what the desktop says all the same.
        {"no preference", {}, drawing(0, 1100)},
        {"increased contrast",
         {.contrast = increased},
         drawing(0, 1100, utc, {.contrast = increased})},
        {"dark as well", darkIncreased, drawing(0, 1100, utc, darkIncreased)},
        {"the same again", darkIncreased, Step{}},
        {"standard contrast",
         {.colorScheme = dark, .contrast = standard},
         drawing(0, 1100, utc, {.colorScheme = dark, .contrast = standard})},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        EXPECT_EQ(loop.appearanceChanged(change.preferred, utc), change.step);
    }
    EXPECT_EQ(fetches, 1);
}

TEST_F(ServiceLoopTest, ATimelineWithoutEntriesDrawsNothing) {
    timeline = datedAt({}, TimelineReloadPolicy::never());
    EXPECT_EQ(loop.started({}, utc), waking({}));
    EXPECT_EQ(loop.appearanceChanged({.colorScheme = views::ColorScheme::dark}, utc), waking({}));
    EXPECT_EQ(loop.timerFired(berlin), waking({}));

    // The next timeline has an entry: drawn, in the scheme the desktop prefers by now.
    timeline = datedAt({at(1000)}, TimelineReloadPolicy::never());
    const std::vector<std::string> kinds{kind};
    EXPECT_EQ(loop.reloadRequested(kinds, utc),
              drawing(0, {}, utc, {.colorScheme = views::ColorScheme::dark}));
}

}  // namespace
}  // namespace oru::platform
