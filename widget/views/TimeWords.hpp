#pragma once

// What a bar says of time as the clock moves on: a countdown to a reset, and the age of the
// data, each with the moment its words next change, at which the bar is written again. Both
// step coarsely, so that a quiet bar gets few lines.

#include "platform/foundation/Date.hpp"
#include "platform/foundation/FormatStyle.hpp"

#include <chrono>
#include <optional>

namespace oru {

// The time left until a moment, in whole minutes rounded up: the last minute says one.
struct Countdown {
    std::chrono::minutes left{};
    platform::Date changesAt;  // when `left` drops by one

    friend bool operator==(const Countdown&, const Countdown&) = default;
};

// None from the moment on.
[[nodiscard]] std::optional<Countdown> countdown(platform::Date now, platform::Date moment);

// How old data are, in steps: under a minute "just now"; then each minute up to 5; then 5, 10,
// 15, 20, 30 and 45 minutes; then each hour up to 48; then each day. Data from the future (a
// clock set wrong) are as young as can be.
struct Age {
    // None: just now.
    std::optional<platform::RelativeFormatStyle::Unit> unit;
    long count = 0;
    platform::Date changesAt;  // when the next step begins

    friend bool operator==(const Age&, const Age&) = default;
};

[[nodiscard]] Age ageOf(platform::Date since, platform::Date now);

}  // namespace oru
