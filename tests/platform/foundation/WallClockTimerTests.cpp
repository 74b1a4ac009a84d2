#include "platform/foundation/WallClockTimer.hpp"

#include "platform/foundation/Clock.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <poll.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace oru::platform {
namespace {

// Whether the timer's descriptor becomes readable within `milliseconds`.
bool readableWithin(const WallClockTimer& timer, int milliseconds) {
    pollfd waiting{.fd = timer.fileDescriptor(), .events = POLLIN, .revents = 0};
    return ::poll(&waiting, 1, milliseconds) == 1;
}

// What the timer says once armed for `moment`: whether its descriptor became readable within
// `milliseconds`, and the event it then gave. Another program may set the machine's clock
// meanwhile (time synchronisation does, and the kernel then cancels the wait); that is not what
// these tests are about, so the timer is armed again, as the service does.
struct Outcome {
    bool armed = false;
    bool readable = false;
    WallClockTimer::Event event = WallClockTimer::Event::none;
};
Outcome armedAndAwaited(WallClockTimer& timer, std::optional<Date> moment, int milliseconds) {
    Outcome outcome;
    for (int attempt = 0; attempt < 10; ++attempt) {
        outcome.armed = timer.wakeAt(moment).has_value();
        if (!outcome.armed) return outcome;
        outcome.readable = readableWithin(timer, milliseconds);
        outcome.event = timer.take();
        if (outcome.event != WallClockTimer::Event::clockChanged) return outcome;
    }
    return outcome;
}

// The line of the kernel's description of the descriptor that starts with `field`.
std::string fdInfo(const WallClockTimer& timer, const std::string& field) {
    const std::string info =
        oru::testing::readFile("/proc/self/fdinfo/" + std::to_string(timer.fileDescriptor()));
    const auto at = info.find(field);
    return at == std::string::npos ? "" : info.substr(at, info.find('\n', at) - at);
}

TEST(WallClockTimer, FiresOnceTheMomentOfTheWallClockHasCome) {
    const SystemClock clock;
    auto timer = WallClockTimer::create();
    ASSERT_TRUE(timer.has_value()) << timer.error().description;
    EXPECT_EQ(timer->take(), WallClockTimer::Event::none);

    const Date moment = clock.now() + Seconds{0.2};
    const Outcome outcome = armedAndAwaited(*timer, moment, 10'000);
    ASSERT_TRUE(outcome.armed);
    ASSERT_TRUE(outcome.readable);
    EXPECT_GE(clock.now(), moment) << "woke before the moment";
    EXPECT_EQ(outcome.event, WallClockTimer::Event::fired);
    EXPECT_EQ(timer->take(), WallClockTimer::Event::none);
}

TEST(WallClockTimer, PassedMomentsFireAtOnceAndNoMomentNever) {
    const SystemClock clock;
    const struct {
        const char* name;
        std::optional<Date> moment;
        bool fires;
    } cases[] = {
        {"a second ago", clock.now() + Seconds{-1}, true},
        {"before 1970", Date{Seconds{-1e9}}, true},
        {"no moment", std::nullopt, false},
        {"not a number", Date{Seconds{std::numeric_limits<double>::quiet_NaN()}}, false},
        {"beyond any calendar", Date{Seconds{1e300}}, false},
    };
    auto timer = WallClockTimer::create();
    ASSERT_TRUE(timer.has_value());
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const Outcome outcome = armedAndAwaited(*timer, given.moment, given.fires ? 10'000 : 100);
        EXPECT_TRUE(outcome.armed);
        if (!outcome.armed) continue;
        EXPECT_EQ(outcome.readable, given.fires);
        EXPECT_EQ(outcome.event,
                  given.fires ? WallClockTimer::Event::fired : WallClockTimer::Event::none);
    }
}

// Setting the wall clock would change the machine's clock for everyone, so the test does not
// do it; it checks that the kernel holds the timer on the real-time clock, at an absolute time,
// to be cancelled when the clock is set (flags 1 and 2), however it was last set.
TEST(WallClockTimer, IsArmedToEndItsWaitWhenTheClockIsSet) {
    auto timer = WallClockTimer::create();
    ASSERT_TRUE(timer.has_value());
    for (const std::optional<Date> moment :
         {std::optional<Date>{}, std::optional(Date{Seconds{4e9}})}) {
        SCOPED_TRACE(moment ? "a moment to wake at" : "no moment");
        const bool armed = timer->wakeAt(moment).has_value();
        EXPECT_TRUE(armed);
        if (!armed) continue;
        EXPECT_EQ(fdInfo(*timer, "clockid:"), "clockid: 0");  // CLOCK_REALTIME
        EXPECT_EQ(fdInfo(*timer, "settime flags:"), "settime flags: 03");
        EXPECT_NE(fdInfo(*timer, "it_value:"), "it_value: (0, 0)") << "disarmed";
    }
}

}  // namespace
}  // namespace oru::platform
