/*
 * Checks the conversion between ISO 8601 text and a moment, held as a double of seconds since
 * 1970, in both directions. The helpers read and write set up a formatter with the given options,
 * so each table row comes down to one call; refused text shows as nullopt and a moment that can't
 * be written as an empty string. Most expected seconds come from the standard library's calendar
 * through utc, so the formatter is not measured against its own arithmetic. The last test chains
 * the two directions.
 */
#include "platform/foundation/ISO8601DateFormatter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>

namespace oru::platform {
namespace {

namespace chrono = std::chrono;
using namespace std::chrono_literals;

// When reading, the two forms exclude each other: plain refuses even a fraction of zeros, and
// fractional refuses text without a fraction. When writing, fractional gives exactly three digits,
// ".000" included.
constexpr auto plain = ISO8601DateFormatter::internetDateTime;
constexpr auto fractional = ISO8601DateFormatter::internetDateTimeWithFractionalSeconds;

// Seconds since 1970 of a moment in UTC, taken from the standard library's calendar.
double utc(chrono::year_month_day day, chrono::seconds time = {}) {
    // sys_days counts whole days from 1970-01-01, and adding seconds makes the sum a count of
    // seconds: 2026-01-01 with 3h is 20454 * 86400 + 10800 = 1767236400. The time need not lie
    // within the day; the writing test passes -1s and 24h to step just over the calendar's edges.
    return static_cast<double>((chrono::sys_days{day} + time).time_since_epoch().count());
}

std::optional<double> read(ISO8601FormatOptions options, const std::string& text) {
    ISO8601DateFormatter formatter;
    formatter.formatOptions = options;
    const auto date = formatter.date(text);
    // An absent value and not 0, because 0 is a valid answer: the epoch itself.
    if (!date) return std::nullopt;
    return date->time_since_epoch().count();
}

std::string write(ISO8601FormatOptions options, double seconds) {
    ISO8601DateFormatter formatter;
    formatter.formatOptions = options;
    return formatter.string(Date{Seconds{seconds}});
}

// The offset is taken away from the written time to reach UTC: midnight at +08:00 is 16:00 on the
// day before, and midnight at -05:30 is 05:30 on the same day. Such a step can cross a year or the
// epoch, so 1970-01-01T00:00:00+01:00 gives -3600.
TEST(ISO8601DateFormatter, ReadsInternetDateTimes) {
    const double three = utc(2026y / chrono::January / 1, 3h);
    const struct {
        const char* name;
        ISO8601FormatOptions options;
        // A std::string, as one row builds its text at run time. Its 400 zeros and a 1 stand for
        // 1e-401, which is below the smallest double and has to count as zero rather than as an
        // error.
        std::string text;
        // A fraction moves the moment forward before 1970 too: 23:59:59.250 on the last day of
        // 1969 is -1 + 0.25 = -0.75, not -1.25.
        double seconds;
    } cases[] = {
        {"UTC", plain, "2026-01-01T03:00:00Z", three},
        {"lower-case t and z", plain, "2026-01-01t03:00:00z", three},
        {"east of UTC", plain, "2026-01-05T00:00:00+08:00", utc(2026y / chrono::January / 4, 16h)},
        {"west of UTC", plain, "2026-01-01T00:00:00-05:30",
         utc(2026y / chrono::January / 1, 5h + 30min)},
        {"offset back into the old year", plain, "2026-01-01T01:00:00+02:00",
         utc(2025y / chrono::December / 31, 23h)},
        {"last second of a year", plain, "2025-12-31T23:59:59Z",
         utc(2025y / chrono::December / 31, 23h + 59min + 59s)},
        {"leap day", plain, "2028-02-29T12:00:00Z", utc(2028y / chrono::February / 29, 12h)},
        {"leap day of a 400th year", plain, "2000-02-29T00:00:00Z",
         utc(2000y / chrono::February / 29)},
        {"epoch", plain, "1970-01-01T00:00:00Z", 0},
        {"before 1970", plain, "1969-12-31T23:59:59Z", -1},
        {"offset before 1970", plain, "1970-01-01T00:00:00+01:00", -3600},
        {"first year", plain, "0000-01-01T00:00:00Z", -62167219200},
        {"last year", plain, "9999-12-31T23:59:59Z", 253402300799},

        {"one fraction digit", fractional, "2026-01-01T03:00:00.1Z", three + 0.1},
        {"three fraction digits", fractional, "2026-01-01T03:00:00.100Z", three + 0.1},
        {"six fraction digits", fractional, "2026-01-01T03:00:00.123456Z", three + 0.123456},
        {"nine fraction digits", fractional, "2026-01-01T03:00:00.123456789Z", three + 0.123456789},
        {"twenty fraction digits", fractional, "2026-01-01T03:00:00.12345678901234567890Z",
         three + 0.1234567890123456789},
        {"fraction too small for a double", fractional,
         "2026-01-01T03:00:00." + std::string(400, '0') + "1Z", three},
        {"zero fraction is the whole second", fractional, "2026-01-01T03:00:00.000Z", three},
        {"fraction with offset", fractional, "2026-01-05T00:00:00.5+08:00",
         utc(2026y / chrono::January / 4, 16h) + 0.5},
        {"fraction before 1970", fractional, "1969-12-31T23:59:59.250Z", -0.75},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // The doubles are compared exactly. Near 1.77e9 neighbouring doubles are 2^-22 apart,
        // about 0.00000024 seconds, so adding up the fraction digit by digit onto the whole
        // seconds could end on a neighbour of the expected sum.
        EXPECT_EQ(read(given.options, given.text), given.seconds);
    }
}

// Each field has a fixed width and range, and nothing may stand before, between or after the
// fields. Leap days follow the Gregorian rule: 2100 divides by 100 but not by 400 and has none,
// unlike 2000 above. Seconds end at 59, so even the leap second that UTC did have at the end of
// 2016 is refused. "-1" as a minute has the right width and would pass a number parser that takes
// signs, so the characters must be checked as digits.
TEST(ISO8601DateFormatter, RefusesAnythingElse) {
    const struct {
        const char* name;
        ISO8601FormatOptions options;
        const char* text;
    } cases[] = {
        {"empty", plain, ""},
        {"date alone", plain, "2026-01-01"},
        {"no zone", plain, "2026-01-01T03:00:00"},
        {"space instead of T", plain, "2026-01-01 03:00:00Z"},
        {"slashes in the date", plain, "2026/01/01T03:00:00Z"},
        {"no leap day in 2026", plain, "2026-02-29T00:00:00Z"},
        {"no leap day in 2100", plain, "2100-02-29T00:00:00Z"},
        {"month 0", plain, "2026-00-10T00:00:00Z"},
        {"month 13", plain, "2026-13-01T00:00:00Z"},
        {"day 0", plain, "2026-01-00T00:00:00Z"},
        {"day 32", plain, "2026-01-32T00:00:00Z"},
        {"April 31", plain, "2026-04-31T00:00:00Z"},
        {"hour 24", plain, "2026-01-01T24:00:00Z"},
        {"minute 60", plain, "2026-01-01T03:60:00Z"},
        {"leap second", plain, "2016-12-31T23:59:60Z"},
        {"offset hour 24", plain, "2026-01-01T03:00:00+24:00"},
        {"offset minute 60", plain, "2026-01-01T03:00:00+08:60"},
        {"offset without colon", plain, "2026-01-01T03:00:00+0800"},
        {"offset without minutes", plain, "2026-01-01T03:00:00+08"},
        {"zone name", plain, "2026-01-01T03:00:00UTC"},
        {"fraction without the option", plain, "2026-01-01T03:00:00.000Z"},
        {"trailing space", plain, "2026-01-01T03:00:00Z "},
        {"leading space", plain, " 2026-01-01T03:00:00Z"},
        {"two zones", plain, "2026-01-01T03:00:00ZZ"},
        {"two-digit year", plain, "26-01-01T03:00:00Z"},
        {"five-digit year", plain, "02026-01-01T03:00:00Z"},
        {"signed year", plain, "+2026-01-01T03:00:00Z"},
        {"one-digit month", plain, "2026-1-01T03:00:00Z"},
        {"letter in the month", plain, "2026-0a-01T03:00:00Z"},
        {"letter in the hour", plain, "2026-01-01T0x:00:00Z"},
        {"letter in the offset", plain, "2026-01-01T03:00:00+0a:00"},
        {"sign in a field", plain, "2026-01-01T03:-1:00Z"},

        {"no fraction with the option", fractional, "2026-01-01T03:00:00Z"},
        {"empty fraction", fractional, "2026-01-01T03:00:00.Z"},
        {"comma before the fraction", fractional, "2026-01-01T03:00:00,5Z"},
        {"fraction without zone", fractional, "2026-01-01T03:00:00.5"},
        {"space before the zone", fractional, "2026-01-01T03:00:00.5 Z"},
        {"hour 24 with fraction", fractional, "2026-01-01T24:00:00.000Z"},
        {"leap second with fraction", fractional, "2016-12-31T23:59:60.5Z"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(read(given.options, given.text), std::nullopt);
    }
}

// The moment is first rounded to the nearest millisecond, in the plain form too; plain then drops
// the milliseconds. So 0.0004 seconds before the new year already reads as the new year in both
// forms, while 0.9 seconds past three stays 03:00:00. Before 1970 the cut still goes towards the
// past: -1.5 is 23:59:58.500 and plain gives 23:59:58, not 59.
TEST(ISO8601DateFormatter, WritesTheMomentInUtcToTheMillisecond) {
    const double three = utc(2026y / chrono::January / 1, 3h);
    const double newYear = utc(2026y / chrono::January / 1);
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        ISO8601FormatOptions options;
        double seconds;
        // Years from 0 to 9999 have four digits, others a sign and six. The calendar is that of
        // std::chrono, whose years run from -32767 to 32767; one second before it or the first
        // midnight after it gives an empty string. The range has to be checked while the value is
        // still a double, since converting 1e300, an infinity or NaN to an integer is undefined in
        // C++.
        const char* text;
    } cases[] = {
        {"fractional", fractional, newYear + 60, "2026-01-01T00:01:00.000Z"},
        {"plain", plain, newYear + 60, "2026-01-01T00:01:00Z"},
        {"milliseconds round down", fractional, three + 0.1234, "2026-01-01T03:00:00.123Z"},
        {"milliseconds round up", fractional, three + 0.1236, "2026-01-01T03:00:00.124Z"},
        {"rounding into the next year", fractional, newYear - 0.0004, "2026-01-01T00:00:00.000Z"},
        {"plain form of that", plain, newYear - 0.0004, "2026-01-01T00:00:00Z"},
        {"plain drops the milliseconds", plain, three + 0.9, "2026-01-01T03:00:00Z"},
        {"leap day", fractional, utc(2028y / chrono::February / 29, 23h + 59min + 59s) + 0.5,
         "2028-02-29T23:59:59.500Z"},
        {"epoch", fractional, 0, "1970-01-01T00:00:00.000Z"},
        {"just before the epoch, rounded to it", fractional, -0.0004, "1970-01-01T00:00:00.000Z"},
        {"just before the epoch", fractional, -0.0006, "1969-12-31T23:59:59.999Z"},
        {"before 1970", fractional, -1.5, "1969-12-31T23:59:58.500Z"},
        {"before 1970, plain", plain, -1.5, "1969-12-31T23:59:58Z"},
        {"first four-digit year", plain, -62167219200, "0000-01-01T00:00:00Z"},
        {"last four-digit year", fractional, 253402300799.999, "9999-12-31T23:59:59.999Z"},
        {"year after 9999", plain, utc(chrono::year{10000} / chrono::January / 1),
         "+010000-01-01T00:00:00Z"},
        {"year before 0", plain, utc(chrono::year{-1} / chrono::December / 31),
         "-000001-12-31T00:00:00Z"},
        {"first calendar year", plain, utc(chrono::year::min() / chrono::January / 1),
         "-032767-01-01T00:00:00Z"},
        {"before the calendar", plain, utc(chrono::year::min() / chrono::January / 1, -1s), ""},
        {"beyond the calendar", plain, utc(chrono::year::max() / chrono::December / 31, 24h), ""},
        {"far beyond the calendar", plain, 1e300, ""},
        {"infinity", plain, infinity, ""},
        {"minus infinity", plain, -infinity, ""},
        {"not a number", plain, std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(write(given.options, given.seconds), given.text);
    }
}

// Even in the year 9999 a double has room for milliseconds: near 2.5e11 its neighbours are 2^-15
// apart, about 0.00003 seconds.
TEST(ISO8601DateFormatter, WritesBackWhatItReadToTheMillisecond) {
    for (const char* text :
         {"2026-01-01T03:00:00.123Z", "1969-12-31T23:59:59.999Z", "2028-02-29T23:59:59.001Z",
          "0000-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999Z"}) {
        SCOPED_TRACE(text);
        const auto seconds = read(fractional, text);
        EXPECT_TRUE(seconds);
        // Dereferencing an empty optional is undefined, and an ASSERT would end the test here;
        // this way the remaining texts are still tried.
        if (!seconds) continue;
        // Few decimal fractions are exact in binary. If the double read for .123 lies slightly
        // below it, cutting instead of rounding would write .122.
        EXPECT_EQ(write(fractional, *seconds), text);
    }
}

}  // namespace
}  // namespace oru::platform
