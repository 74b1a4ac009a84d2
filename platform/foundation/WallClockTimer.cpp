#include "platform/foundation/WallClockTimer.hpp"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <utility>

namespace oru::platform {

namespace {

// The time for "no moment": 10000-01-01T00:00:00Z, later than any moment a timeline names.
constexpr double farFuture = 253402300800;

// The moment as the real-time clock counts it, rounded up to the nanosecond so that the timer
// never fires before the moment has come. Moments before 1970 are a second into 1970: they have
// passed as well, and a time of zero would disarm the timer instead.
timespec wallClockTime(std::optional<Date> moment) {
    double seconds = moment ? moment->time_since_epoch().count() : farFuture;
    if (std::isnan(seconds)) seconds = farFuture;
    seconds = std::clamp(seconds, 1.0, farFuture);
    double whole = std::floor(seconds);
    double nanoseconds = std::ceil((seconds - whole) * 1e9);
    if (nanoseconds >= 1e9) {
        whole += 1;
        nanoseconds = 0;
    }
    return timespec{.tv_sec = static_cast<time_t>(whole),
                    .tv_nsec = static_cast<long>(nanoseconds)};
}

}  // namespace

Result<WallClockTimer> WallClockTimer::create() {
    FileDescriptor fd(::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK));
    if (!fd) return std::unexpected(posixError(errno, "cannot create a wall-clock timer"));
    WallClockTimer timer(std::move(fd));
    if (auto armed = timer.wakeAt(std::nullopt); !armed) return std::unexpected(armed.error());
    return timer;
}

Result<void> WallClockTimer::wakeAt(std::optional<Date> moment) {
    // An absolute time on the real-time clock fires when that time is reached however the
    // clock got there, sleep included; CANCEL_ON_SET makes a setting of the clock end the wait.
    const itimerspec setting{.it_interval = {}, .it_value = wallClockTime(moment)};
    if (::timerfd_settime(fd_.get(), TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &setting,
                          nullptr) != 0) {
        return std::unexpected(posixError(errno, "cannot set the wall-clock timer"));
    }
    return {};
}

WallClockTimer::Event WallClockTimer::take() {
    std::uint64_t expirations = 0;
    if (::read(fd_.get(), &expirations, sizeof(expirations)) ==
        static_cast<ssize_t>(sizeof(expirations))) {
        return Event::fired;
    }
    return errno == ECANCELED ? Event::clockChanged : Event::none;
}

}  // namespace oru::platform
