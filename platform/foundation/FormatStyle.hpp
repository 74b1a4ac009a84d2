#pragma once

// How the widget writes amounts, percentages and moments in its locale: each format is a small
// value holding the locale and its options. ICU supplies the patterns, digits and separators
// of each locale.
//
// Formatting never fails. Should ICU report an error (it can only run out of memory or data),
// a number is written in plain ASCII ("1234.5", "42%") and a moment as an internet date-time
// in UTC ("2026-01-01T03:00:00Z").

#include "platform/foundation/Date.hpp"
#include "platform/foundation/Locale.hpp"

#include <chrono>
#include <string>
#include <string_view>

namespace oru::platform {

// A time zone named by its identifier, such as "UTC" or "Europe/Berlin".
struct TimeZone {
    std::string identifier;

    // The zone the system is set to (TZ, else the host's configuration), named as ICU names
    // it; a TZ that names a zone file by its path gives that file's zone. ICU's unknown zone,
    // "Etc/Unknown", when the system names none. Read anew at every call.
    static TimeZone current();

    friend bool operator==(const TimeZone&, const TimeZone&) = default;
};

// A percentage written with the locale's digits and percent pattern, rounded to
// `fractionLength` fraction digits with ties to even. The value is already on the scale of
// 0 to 100 and is written as it is: 38 gives "38%" in English, "38 %" (with a no-break space)
// in German. No division by 100 and multiplication back takes place, so 12.5 gives 12 and
// 19.5 gives 20 exactly. A result that rounds to zero is written without a sign: -0.0 and
// -0.4 give "0%", -0.6 gives "-1%". A negative `fractionLength` counts as 0, one beyond ICU's
// limit of 999 as 999.
struct PercentFormatStyle {
    Locale locale;
    int fractionLength = 0;

    [[nodiscard]] std::string format(double percentage) const;
};

// A decimal number with between `minimumFractionLength` and `maximumFractionLength` fraction
// digits, ties to even, and the locale's digits and grouping: 1234.5 gives "1,234.5" in
// English, 0.125 gives "0.12". Negative lengths count as 0, lengths beyond ICU's limit of 999
// as 999, and a maximum below the minimum as the minimum.
struct DecimalFormatStyle {
    Locale locale;
    int minimumFractionLength = 0;
    int maximumFractionLength = 2;

    [[nodiscard]] std::string format(double value) const;

    // The plural category of the value as `format` writes it, in the locale's rules: "zero",
    // "one", "two", "few", "many" or "other" (CLDR's names). The digits shown decide: in
    // English 1 is "one" but 1.5 and 1.00 are "other"; in French 0.5 and 1.5 are "one"; in
    // Czech 0.5 is "many". "other" should ICU fail.
    [[nodiscard]] std::string pluralCategory(double value) const;
};

// A moment written with the locale's own pattern for the fields that `skeleton` names (ICU
// date-time skeleton letters, such as "MMMdjmm": abbreviated month, day, the locale's hour
// with its day period where it uses a 12-hour clock, minute), in `timeZone`. English gives
// "Jan 1, 3:00 AM" (with the locale's own space before the day period, a narrow no-break space
// U+202F) for 2026-01-01T03:00:00Z in UTC; German in Europe/Berlin gives "1. Jan., 04:00".
//
// A zone that ICU does not know counts as UTC. A moment that is not finite or lies outside
// the years -32767 to 32767 has no text: the result is empty.
struct DateFormatStyle {
    std::string skeleton;
    Locale locale;
    TimeZone timeZone;

    // Abbreviated month, day, hour and minute: no year, weekday, seconds or zone name.
    static DateFormatStyle monthDayHourMinute(Locale locale, TimeZone timeZone);

    [[nodiscard]] std::string format(Date date) const;
};

// A span of time in the locale's short unit words, in whole units: its days and hours from a
// day on, its hours and minutes from an hour on, else its minutes, a unit that counts zero
// left out (minutes only when all are zero). English gives "2 hr, 13 min", "3 days, 4 hr",
// "2 hr" and "13 min"; German "2 Std., 13 Min.". A negative span counts as zero.
struct DurationFormatStyle {
    Locale locale;

    [[nodiscard]] std::string format(std::chrono::minutes span) const;
};

// How long ago something happened, in the locale's short relative words, in one unit: "7 min.
// ago", "2 hr. ago", "3 days ago" in English, "vor 7 Min." in German. A negative count counts
// as zero.
struct RelativeFormatStyle {
    enum class Unit { minute, hour, day };

    Locale locale;

    [[nodiscard]] std::string formatAgo(long count, Unit unit) const;
};

}  // namespace oru::platform
