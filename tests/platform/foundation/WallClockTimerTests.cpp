#include "platform/foundation/WallClockTimer.hpp"

#include "platform/foundation/Clock.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <poll.h>

#include <cmath>
#include <limits>
#include <string>

namespace oru::platform {
namespace {

// Whether the timer's descriptor becomes readable within `milliseconds`.
bool readableWithin(const WallClockTimer& timer, int milliseconds) {
    pollfd waiting{.fd = timer.fileDescriptor(), .events = POLLIN, .revents = 0};
    return ::poll(&waiting, 1, milliseconds) == 1;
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
    ASSERT_TRUE(timer->wakeAt(moment).has_value());
    ASSERT_TRUE(readableWithin(*timer, 10'000));
    EXPECT_GE(clock.now(), moment) << "woke before the moment";
    EXPECT_EQ(timer->take(), WallClockTimer::Event::fired);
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
        const bool armed = timer->wakeAt(given.moment).has_value();
        EXPECT_TRUE(armed);
        if (!armed) continue;
        EXPECT_EQ(readableWithin(*timer, given.fires ? 10'000 : 100), given.fires);
        EXPECT_EQ(timer->take(),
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
