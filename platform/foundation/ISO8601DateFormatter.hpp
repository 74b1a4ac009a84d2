#pragma once

// Reading and writing moments as internet date-times (RFC 3339), such as the renewal moments
// of a report's quota windows: a small value whose format options choose the form.
//
// Only the full internet date-time is implemented, with or without fractional seconds; the
// option bits have fixed values so that an option set kept as a number keeps its meaning, but
// apart from `withFractionalSeconds` they do not change what the formatter reads or writes.

#include "platform/foundation/Date.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace oru::platform {

// The option bits, less those for forms this formatter never reads or writes (week dates, a
// space in place of the "T").
enum class ISO8601FormatOptions : unsigned {
    withYear = 1U << 0,
    withMonth = 1U << 1,
    withDay = 1U << 4,
    withTime = 1U << 5,
    withTimeZone = 1U << 6,
    withDashSeparatorInDate = 1U << 8,
    withColonSeparatorInTime = 1U << 9,
    withColonSeparatorInTimeZone = 1U << 10,
    withFractionalSeconds = 1U << 11,

    withFullDate = withYear | withMonth | withDay | withDashSeparatorInDate,
    withFullTime =
        withTime | withTimeZone | withColonSeparatorInTime | withColonSeparatorInTimeZone,
    withInternetDateTime = withFullDate | withFullTime,
};

constexpr ISO8601FormatOptions operator|(ISO8601FormatOptions a, ISO8601FormatOptions b) {
    return static_cast<ISO8601FormatOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}

// Whether every bit of `wanted` is set in `options`.
constexpr bool contains(ISO8601FormatOptions options, ISO8601FormatOptions wanted) {
    return (static_cast<unsigned>(options) & static_cast<unsigned>(wanted)) ==
           static_cast<unsigned>(wanted);
}

struct ISO8601DateFormatter {
    using Options = ISO8601FormatOptions;

    // "2026-01-05T00:00:00+08:00" when reading, "2026-01-01T00:01:00Z" when writing.
    static constexpr Options internetDateTime = Options::withInternetDateTime;
    // "2026-01-01T03:00:00.5Z" when reading, "2026-01-01T00:01:00.000Z" when writing.
    static constexpr Options internetDateTimeWithFractionalSeconds =
        Options::withInternetDateTime | Options::withFractionalSeconds;

    Options formatOptions = internetDateTime;

    // The moment an internet date-time names, or none when the text is not exactly one:
    //
    //     YYYY-MM-DD "T" hh:mm:ss ["." fraction] ("Z" | ("+" | "-") hh:mm)
    //
    // The fraction, of one digit or more, is required with `withFractionalSeconds` and refused
    // without it, so callers that take both forms try the fractional one first. "t" and "z"
    // may be lower-case; the zone offset must have its colon. The date must exist in the
    // (proleptic Gregorian) calendar, and a leap second (:60) names no moment, because the
    // time line of `Date` has no room for one.
    [[nodiscard]] std::optional<Date> date(std::string_view text) const;

    // The moment in UTC, rounded to the nearest millisecond (ties to the even one), as
    // "YYYY-MM-DDThh:mm:ss.mmmZ" with `withFractionalSeconds` and "YYYY-MM-DDThh:mm:ssZ"
    // without: the plain form is the fractional one with its milliseconds left out, so that
    // ".999" stays within its second.
    //
    // Years 0000-9999 take four digits. Other years are written as ISO 8601 expanded years,
    // with a sign and six digits ("+010000-01-01T00:00:00Z", "-000001-12-31T00:00:00Z"); `date`
    // does not read those back. A moment outside the years -32767 to 32767, or not finite, has
    // no text: the result is empty.
    [[nodiscard]] std::string string(Date date) const;
};

// The fixed values, which option sets stored or exchanged as numbers rely on.
static_assert(static_cast<unsigned>(ISO8601DateFormatter::internetDateTime) == 1907);
static_assert(static_cast<unsigned>(ISO8601DateFormatter::internetDateTimeWithFractionalSeconds) ==
              3955);

}  // namespace oru::platform
