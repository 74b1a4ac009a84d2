#pragma once

// Where the current moment comes from. Code that needs "now" is handed a clock, so that tests
// and the inspection commands can fix the moment.

#include "platform/foundation/Date.hpp"

namespace oru::platform {

class Clock {
public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;
    virtual ~Clock() = default;

    [[nodiscard]] virtual Date now() const = 0;
};

// The system's real-time clock.
class SystemClock final : public Clock {
public:
    [[nodiscard]] Date now() const override;
};

// A clock that always tells the same moment.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Date moment) : moment_(moment) {}
    [[nodiscard]] Date now() const override { return moment_; }

private:
    Date moment_;
};

}  // namespace oru::platform
