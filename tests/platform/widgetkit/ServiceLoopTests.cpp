#include "platform/widgetkit/ServiceLoop.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace oru::platform {

// Failures print the step, not its bytes.
void PrintTo(const Step& step, std::ostream* out) {
    *out << "{draw: ";
    if (step.draw) {
        *out << "entry " << step.draw->entry << " in " << step.draw->timeZone.identifier;
        if (step.draw->preferredScheme) {
            *out << (*step.draw->preferredScheme == views::ColorScheme::dark ? " dark" : " light");
        }
    } else {
        *out << "none";
    }
    *out << ", wake: ";
    if (!step.wake) {
        *out << "unchanged";
    } else if (step.wake->moment) {
        *out << "at " << step.wake->moment->timeIntervalSince1970;
    } else {
        *out << "never";
    }
    *out << "}";
}

namespace {

constexpr Date at(double seconds) {
    return Date{seconds};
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
             std::optional<views::ColorScheme> scheme = std::nullopt) {
    return Step{.draw = DrawRequest{entry, zone, scheme},
                .wake = Wake{wake ? std::optional(at(*wake)) : std::nullopt}};
}

// Draws nothing and wakes at `wake` (never without one).
Step waking(std::optional<double> wake) {
    return Step{.draw = std::nullopt, .wake = Wake{wake ? std::optional(at(*wake)) : std::nullopt}};
}

// A loop whose provider answers with `timeline` (entries at 1000, 1100 and 1200 unless a test
// changes it), taking `answerTakes` seconds of the clock to answer; the clock starts at 1000.
class ServiceLoopTest : public ::testing::Test {
protected:
    ManualClock clock{at(1000)};
    ReceivedTimeline timeline{{at(1000), at(1100), at(1200)}, TimelineReloadPolicy::never()};
    double answerTakes = 0;
    int fetches = 0;
    ServiceLoop loop{kind, clock, [this] {
                         ++fetches;
                         clock.set(clock.now().addingTimeInterval(answerTakes));
                         return timeline;
                     }};
};

TEST_F(ServiceLoopTest, StartsByDrawingTheEntryShownNowAndWakesAtTheScheduleNextMoment) {
    clock.set(at(1150));
    timeline.policy = TimelineReloadPolicy::after(at(1300));

    const Step step = loop.started(std::nullopt, utc);

    EXPECT_EQ(fetches, 1);
    EXPECT_EQ(step, drawing(1, 1200));
    const TimelineSchedule schedule{timeline.entryDates, timeline.policy, at(1150)};
    EXPECT_EQ(step.wake, Wake{schedule.nextMoment(at(1150))});
}

TEST_F(ServiceLoopTest, TheTimerDrawsEachEntryAtItsDateAndNothingElse) {
    loop.started(std::nullopt, utc);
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
        fresh.started(std::nullopt, utc);
        clock.set(at(1050));

        const Step step = fresh.reloadRequested(given.kinds, utc);

        EXPECT_EQ(fetched, given.fetches);
        // A request that is not for this widget leaves even the timer alone.
        EXPECT_EQ(step, given.fetches > 1 ? drawing(0, 1100) : Step{});
    }
}

TEST_F(ServiceLoopTest, ATimelineEqualToTheOneBeforeIsDrawnAgain) {
    loop.started(std::nullopt, utc);
    const std::vector<std::string> kinds{kind};

    EXPECT_EQ(loop.reloadRequested(kinds, utc), drawing(0, 1100));
    EXPECT_EQ(loop.reloadRequested(kinds, utc), drawing(0, 1100));
    EXPECT_EQ(fetches, 3);
}

TEST_F(ServiceLoopTest, FetchesAnewOnceTheReloadDateHasCome) {
    timeline = {{at(1000)}, TimelineReloadPolicy::after(at(1300))};
    EXPECT_EQ(loop.started(std::nullopt, utc), drawing(0, 1300));

    timeline = {{at(1300), at(1400)}, TimelineReloadPolicy::never()};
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
    timeline = {{at(1000)}, TimelineReloadPolicy::after(at(900))};

    EXPECT_EQ(loop.started(std::nullopt, utc),
              drawing(0, 1010 + TimelineSchedule::minimumReloadInterval));
}

TEST_F(ServiceLoopTest, AReloadThatTakesTimeShowsTheEntryOfThePresentAfterIt) {
    timeline = {{at(1000)}, TimelineReloadPolicy::after(at(1300))};
    loop.started(std::nullopt, utc);

    // Woken at 1300, the new timeline comes at 1310, when its second entry is the one shown.
    answerTakes = 10;
    timeline = {{at(1300), at(1305), at(1320)}, TimelineReloadPolicy::never()};
    clock.set(at(1300));
    EXPECT_EQ(loop.timerFired(utc), drawing(1, 1320));
}

TEST_F(ServiceLoopTest, ASettingOfTheClockFetchesAnew) {
    clock.set(at(1150));
    EXPECT_EQ(loop.started(std::nullopt, utc), drawing(1, 1200));

    // Set back: the entry of the new present, from a new timeline.
    clock.set(at(1020));
    EXPECT_EQ(loop.clockSet(utc), drawing(0, 1100));
    // Set to the same present: still a new timeline, drawn again.
    EXPECT_EQ(loop.clockSet(utc), drawing(0, 1100));
    EXPECT_EQ(fetches, 3);
}

TEST_F(ServiceLoopTest, AChangeOfTimeZoneRedraws) {
    loop.started(std::nullopt, utc);
    clock.set(at(1050));

    EXPECT_EQ(loop.timerFired(berlin), drawing(0, 1100, berlin));
    EXPECT_EQ(loop.timerFired(berlin), waking(1100));
    EXPECT_EQ(loop.timerFired(utc), drawing(0, 1100, utc));
    EXPECT_EQ(fetches, 1);
}

TEST_F(ServiceLoopTest, AChangeOfTheDesktopsPreferredSchemeRedraws) {
    using enum views::ColorScheme;
    loop.started(std::nullopt, utc);
    const struct {
        const char* name;
        std::optional<views::ColorScheme> preferred;
        Step step;
    } changes[] = {
        {"still no preference", std::nullopt, Step{}},
        {"dark", dark, drawing(0, 1100, utc, dark)},
        {"dark again", dark, Step{}},
        {"light", light, drawing(0, 1100, utc, light)},
        // Drawn the same as light, but a change of what the desktop says all the same.
        {"no preference", std::nullopt, drawing(0, 1100)},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        EXPECT_EQ(loop.appearanceChanged(change.preferred, utc), change.step);
    }
    EXPECT_EQ(fetches, 1);
}

TEST_F(ServiceLoopTest, ATimelineWithoutEntriesDrawsNothing) {
    timeline = {{}, TimelineReloadPolicy::never()};
    EXPECT_EQ(loop.started(std::nullopt, utc), waking({}));
    EXPECT_EQ(loop.appearanceChanged(views::ColorScheme::dark, utc), waking({}));
    EXPECT_EQ(loop.timerFired(berlin), waking({}));

    // The next timeline has an entry: drawn, in the scheme the desktop prefers by now.
    timeline = {{at(1000)}, TimelineReloadPolicy::never()};
    const std::vector<std::string> kinds{kind};
    EXPECT_EQ(loop.reloadRequested(kinds, utc), drawing(0, {}, utc, views::ColorScheme::dark));
}

}  // namespace
}  // namespace oru::platform
