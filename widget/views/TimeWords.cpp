/*
 * Turns two times into whole counts and works out when each count next changes. Both functions
 * depend only on their arguments, so a caller asks again at changesAt to get the next step. The
 * countdown rounds up, while ages round down to the step already reached.
 */
#include "widget/views/TimeWords.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace oru {

using platform::Date;
using platform::Seconds;
using Unit = platform::RelativeFormatStyle::Unit;

std::optional<Countdown> countdown(Date now, Date moment) {
    const double seconds = (moment - now).count();
    // The negated test also stops a NaN here, before the cast to long.
    if (!(seconds > 0)) return std::nullopt;
    // With 90 seconds left this gives 2, changing 60 seconds before the moment, when exactly 1 is
    // left.
    const double minutes = std::ceil(seconds / 60);
    return Countdown{.left = std::chrono::minutes(static_cast<long>(minutes)),
                     .changesAt = moment - Seconds{(minutes - 1) * 60}};
}

namespace {

Age steppedAge(Date since, Date now);

}  // namespace

Age ageOf(Date since, Date now) {
    Age age = steppedAge(since, now);
    // Only an age past the longest said can have its next step behind it.
    if (!(age.changesAt > now)) age.changesAt = now + Seconds{60};
    return age;
}

namespace {

Age steppedAge(Date since, Date now) {
    // Ages beyond a million years say a million years' worth of days: counts stay whole numbers.
    constexpr double longestMinutes = 1e6 * 366 * 24 * 60;
    const double elapsed = (now - since).count() / 60;
    // NaN would pass through clamp, so it is caught first; a future date clamps to 0.
    const double minutes = std::isnan(elapsed) ? 0 : std::clamp(elapsed, 0.0, longestMinutes);
    // Counted from since, not now, so a late call doesn't shift later steps.
    const auto at = [&](double stepMinutes) { return since + Seconds{stepMinutes * 60}; };
    if (minutes < 1) return Age{.unit = std::nullopt, .count = 0, .changesAt = at(1)};
    if (minutes < 5) {
        const double whole = std::floor(minutes);
        return Age{
            .unit = Unit::minute, .count = static_cast<long>(whole), .changesAt = at(whole + 1)};
    }
    constexpr std::array<double, 7> steps{5, 10, 15, 20, 30, 45, 60};
    // The final 60 is only an upper bound: 17 minutes gives 15, changing at 20.
    for (std::size_t step = 0; step + 1 < steps.size(); ++step) {
        if (minutes < steps[step + 1]) {
            return Age{.unit = Unit::minute,
                       .count = static_cast<long>(steps[step]),
                       .changesAt = at(steps[step + 1])};
        }
    }
    const double hours = std::floor(minutes / 60);
    if (hours < 48) {
        return Age{.unit = Unit::hour,
                   .count = static_cast<long>(hours),
                   .changesAt = at((hours + 1) * 60)};
    }
    // Hours run to 47, so the first count here is 2.
    const double days = std::floor(minutes / (24 * 60));
    return Age{
        .unit = Unit::day, .count = static_cast<long>(days), .changesAt = at((days + 1) * 24 * 60)};
}

}  // namespace

}  // namespace oru
