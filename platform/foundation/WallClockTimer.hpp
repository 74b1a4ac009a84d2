#pragma once

// A timer on the wall clock, for a service that acts at moments of the real time.
//
// The monotonic clock that ordinary timers run on stands still while the machine sleeps and
// knows nothing of the wall clock being set; this timer runs on the real-time clock instead.
// It fires at the moment it was set to, or as soon as the machine wakes when it slept through
// that moment, and it reports at once when the wall clock is set (by hand, or stepped by time
// synchronisation), so that whatever depends on the time can be brought up to the new one.
// Its descriptor becomes readable for either; `take()` tells which.

#include "platform/foundation/Date.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileDescriptor.hpp"

#include <optional>
#include <utility>

namespace oru::platform {

class WallClockTimer {
public:
    // What made the descriptor readable.
    enum class Event {
        none,          // nothing since the last look
        fired,         // the moment has come
        clockChanged,  // the wall clock was set; the timer must be set again
    };

    static Result<WallClockTimer> create();

    // Sets the timer to fire at `moment` (at once for a moment that has passed), replacing any
    // earlier one. Without a moment it never fires but still reports a change of the clock.
    Result<void> wakeAt(std::optional<Date> moment);

    // Reads what happened, making the descriptor quiet again until the next event.
    Event take();

    // The descriptor to wait on alongside others; readable when `take()` has an event.
    [[nodiscard]] int fileDescriptor() const { return fd_.get(); }

private:
    explicit WallClockTimer(FileDescriptor fd) : fd_(std::move(fd)) {}

    FileDescriptor fd_;
};

}  // namespace oru::platform
