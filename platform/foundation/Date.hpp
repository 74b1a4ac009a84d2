#pragma once

// A moment on the UTC time line, such as the clock's reading or a timeline entry's date:
// seconds since 1970-01-01T00:00:00Z in double precision, on the system clock.
//
// Moments move by durations of double seconds (`date + Seconds{300}`), which adds the two
// counts as doubles: no step through whole seconds or milliseconds rounds them.
// `date.time_since_epoch().count()` reads the seconds since 1970 back.

#include <chrono>

namespace oru::platform {

using Seconds = std::chrono::duration<double>;
using Date = std::chrono::sys_time<Seconds>;

}  // namespace oru::platform
