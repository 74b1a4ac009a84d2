#pragma once

// A moment on the UTC time line, such as the clock's reading or a timeline entry's date:
// seconds since 1970-01-01T00:00:00Z in double precision.

#include <compare>

namespace oru::platform {

struct Date {
    double timeIntervalSince1970 = 0;

    [[nodiscard]] Date addingTimeInterval(double seconds) const {
        return Date{timeIntervalSince1970 + seconds};
    }

    friend auto operator<=>(const Date&, const Date&) = default;
};

}  // namespace oru::platform
