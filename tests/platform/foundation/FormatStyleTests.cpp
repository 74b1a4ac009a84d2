/*
 * Checks the exact text that the number, date, duration and relative styles give in various
 * locales, and how the current time zone follows from TZ. Most tests walk a table of rows and
 * build a fresh style for each, with SCOPED_TRACE telling which row failed. Two tests change state
 * that the whole process shares, ICU's default locale and the TZ variable, and put it back when
 * they end. The expected words, spaces and marks come from ICU's locale data, so another ICU
 * release can change them without any change in the styles.
 */
#include "platform/foundation/FormatStyle.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

namespace oru::platform {
namespace {

// The byte sequences of the spaces that locales put into numbers and dates.
#define NBSP "\u00A0"            // NO-BREAK SPACE
// These are macros because only literals join their neighbours at compile time: "42" NBSP "%" is
// one string.
#define NNBSP "\u202F"           // NARROW NO-BREAK SPACE
#define ARABIC_PERCENT "\u066A"  // ARABIC PERCENT SIGN
#define ALM "\u061C"             // ARABIC LETTER MARK

// The value is a percentage already, so 42 gives "42%" and not "4,200%". The tie rows are exact in
// binary: 37.5 lies midway between 37 and 38 and goes to the even 38, 12.5 goes down to 12, and
// 12.25 with one digit goes to 12.2.
TEST(PercentFormatStyle, WritesTheValueAsItIsInTheLocalesPattern) {
    const struct {
        const char* locale;
        // Both the least and the most digits after the point: 7 with length 2 is filled up to
        // "7.00%", and 12.25 with length 1 is rounded.
        int fractionLength;
        double percentage;
        const char* text;
    } cases[] = {
        {"en", 0, 0, "0%"},
        {"en", 0, 42, "42%"},
        {"en", 0, 100, "100%"},
        {"en", 0, 150, "150%"},
        {"en", 0, 1234, "1,234%"},
        // Ties go to the even neighbour; no scaling by 100 disturbs the halves.
        {"en", 0, 37.5, "38%"},
        {"en", 0, 12.5, "12%"},
        {"en", 0, 19.5, "20%"},
        {"en", 1, 12.25, "12.2%"},
        {"en", 2, 7, "7.00%"},
        {"en", -3, 7.4, "7%"},  // a negative length counts as none
        // What rounds to zero has no sign; other negatives keep theirs.
        {"en", 0, -0.0, "0%"},
        {"en", 0, -1e-300, "0%"},
        {"en", 0, -0.4, "0%"},
        {"en", 0, -0.5, "0%"},
        {"en", 1, -0.04, "0.0%"},
        {"en", 0, -0.6, "-1%"},
        {"en", 1, -0.06, "-0.1%"},
        {"de", 0, -0.0, "0" NBSP "%"},
        {"ar", 0, -0.0, "\u0660" ARABIC_PERCENT ALM},
        {"de", 0, 42, "42" NBSP "%"},
        {"de", 1, 1234.5, "1.234,5" NBSP "%"},
        {"fr", 0, 42, "42" NBSP "%"},
        {"tr", 0, 42, "%42"},
        {"en_US", 0, 42, "42%"},  // an ICU locale id
        {"", 0, 1234, "1,234%"},  // no locale: the default conventions
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.locale << " " << given.percentage);
        const PercentFormatStyle style{Locale{given.locale}, given.fractionLength};
        EXPECT_EQ(style.format(given.percentage), given.text);
    }
}

// The fraction length is left out here, so its default is tested too: 42 comes out without a
// decimal part.
TEST(PercentFormatStyle, ArabicUsesItsOwnDigitsAndSign) {
    const std::string text = PercentFormatStyle{Locale{"ar"}}.format(42);
    EXPECT_EQ(text, "\u0664\u0662" ARABIC_PERCENT ALM);  // ICU 72's exact output
    // These two hold whatever marks stand around the number, so they still tell whether the digits
    // are right when an ICU update changes the exact text above.
    EXPECT_NE(text.find("\u0664\u0662"), std::string::npos);
    EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos);
}

// The value is first rounded to the maximum, then trailing zeros go until the minimum is left:
// 2.0004 between 1 and 3 digits becomes 2.000 and then "2.0". Ties go to the even digit here as
// well, so 0.125 gives 0.12 and 0.135 gives 0.14. The sign is decided after rounding: -0.004 loses
// it, while -0.006 becomes -0.01 and keeps it.
TEST(DecimalFormatStyle, WritesBetweenTheMinimumAndMaximumFractionDigits) {
    const struct {
        const char* locale;
        int minimum;
        int maximum;
        double value;
        const char* text;
    } cases[] = {
        {"en", 0, 2, 12.5, "12.5"},
        {"en", 0, 2, 3, "3"},
        {"en", 0, 2, 0.125, "0.12"},
        {"en", 0, 2, 0.135, "0.14"},
        {"en", 0, 2, 1234.5, "1,234.5"},
        {"en", 0, 2, 1234567, "1,234,567"},
        {"en", 0, 2, -2.5, "-2.5"},
        {"en", 0, 2, -0.0, "0"},  // what rounds to zero has no sign
        {"en", 0, 2, -0.001, "0"},
        {"en", 2, 2, -0.004, "0.00"},
        {"en", 0, 2, -0.006, "-0.01"},
        {"en", 2, 2, 3, "3.00"},
        {"en", 1, 3, 2.0004, "2.0"},
        {"en", 0, 0, 2.5, "2"},
        {"en", 3, 1, 1.5, "1.500"},  // a maximum below the minimum is raised to it
        {"de", 0, 2, 1234.5, "1.234,5"},
        {"fr", 0, 2, 1234.5, "1" NNBSP "234,5"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.locale << " " << given.value);
        const DecimalFormatStyle style{Locale{given.locale}, given.minimum, given.maximum};
        EXPECT_EQ(style.format(given.value), given.text);
    }
}

// Day 20454 since 1970 plus three hours: 20454 * 86400 + 10800. It is so close to midnight that a
// zone west of UTC by more than three hours is still in the old year.
constexpr Date newYearThreeAM{Seconds{1767236400}};  // 2026-01-01T03:00:00Z

// The zone moves the clock and the locale decides how it is written. In winter Berlin is an hour
// ahead, so 03:00 becomes 04:00; Kolkata is 5:30 ahead, giving 08:30; New York is five hours
// behind, which gives 10 PM on the day before.
TEST(DateFormatStyle, MonthDayHourMinuteInTheLocaleAndZone) {
    const struct {
        const char* locale;
        const char* zone;
        const char* text;
    } cases[] = {
        // ICU 72 puts a narrow no-break space before the day period.
        {"en", "UTC", "Jan 1, 3:00" NNBSP "AM"},
        {"de", "Europe/Berlin", "1. Jan., 04:00"},
        {"fr", "UTC", "1 janv., 03:00"},
        {"ja", "UTC", "1\u67081\u65E5 3:00"},  // 1月1日 3:00
        {"en", "America/New_York", "Dec 31, 10:00" NNBSP "PM"},
        {"en-GB", "Asia/Kolkata", "1 Jan, 08:30"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.locale << " " << given.zone);
        const auto style =
            DateFormatStyle::monthDayHourMinute(Locale{given.locale}, TimeZone{given.zone});
        EXPECT_EQ(style.format(newYearThreeAM), given.text);
    }
}

// ICU looks a locale without data up in the process's default locale (from LANG) before its
// root; formatting never does, whatever that default is.
TEST(FormatStyle, ALocaleWithoutDataTakesTheDefaultConventionsNotTheProcesss) {
    // Swaps ICU's default locale for the length of a scope. The destructor puts the old one back
    // on every way out of the test, so tests that run later in the same process don't see Arabic.
    struct DefaultLocale {
        // Member initialisers run before the constructor's body, so this copy is taken before
        // setDefault replaces the default.
        icu::Locale saved = icu::Locale::getDefault();
        explicit DefaultLocale(const char* name) {
            // ICU functions return without doing anything when the status passed in already holds
            // an error, so it has to start as U_ZERO_ERROR.
            UErrorCode status = U_ZERO_ERROR;
            icu::Locale::setDefault(icu::Locale(name), status);
        }
        ~DefaultLocale() {
            UErrorCode status = U_ZERO_ERROR;
            icu::Locale::setDefault(saved, status);
        }
    };
    const auto date = [](const char* locale) {
        return DateFormatStyle::monthDayHourMinute(Locale{locale}, TimeZone{"UTC"})
            .format(newYearThreeAM);
    };
    // Must be taken before the default changes. Taken afterwards, a style that wrongly followed
    // the default would give Arabic on both sides of the comparison and pass.
    const std::string rootDate = date("");
    // Arabic writes its own digits and percent sign, so text that came from the process's default
    // could not equal "42%" or "1,234.5".
    const DefaultLocale arabic("ar_EG");
    for (const char* locale : {"xx", "tlh", "und", ""}) {
        SCOPED_TRACE(::testing::Message() << '"' << locale << '"');
        EXPECT_EQ(PercentFormatStyle{Locale{locale}}.format(42), "42%");
        EXPECT_EQ(DecimalFormatStyle{Locale{locale}}.format(1234.5), "1,234.5");
        EXPECT_EQ(date(locale), rootDate);
    }
    // A locale that has data keeps its own conventions under the foreign default too.
    EXPECT_EQ(PercentFormatStyle{Locale{"fr-CA"}}.format(42), "42" NBSP "%");
}

TEST(DateFormatStyle, AnUnknownZoneIsUTC) {
    // In this skeleton "j" stands for the hour in the locale's preferred cycle and "z" for the
    // zone's short name. With the zone in the text, a zone that only shares UTC's time under
    // another name would be noticed.
    const auto inUTC = DateFormatStyle{"MMMdjmmz", Locale{"en"}, TimeZone{"UTC"}};
    for (const char* zone : {"Mars/Olympus_Mons", "", "Etc/Unknown"}) {
        SCOPED_TRACE(::testing::Message() << '"' << zone << '"');
        const auto inUnknown = DateFormatStyle{"MMMdjmmz", Locale{"en"}, TimeZone{zone}};
        EXPECT_EQ(inUnknown.format(newYearThreeAM), inUTC.format(newYearThreeAM));
    }
    // Pins the text itself, since the loop would also pass if both styles gave the same wrong
    // string.
    EXPECT_EQ(inUTC.format(newYearThreeAM), "Jan 1, 3:00" NNBSP "AM UTC");
}

TEST(DateFormatStyle, AMomentBeyondTheCalendarHasNoText) {
    const auto style = DateFormatStyle::monthDayHourMinute(Locale{"en"}, TimeZone{"UTC"});
    // NaN and the infinities name no moment, and 1e20 seconds is about three million million
    // years. The answer for them is the empty string, not a clamped date.
    for (const double seconds : {std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), 1e20, -1e20}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(style.format(Date{Seconds{seconds}}), "");
    }
}

TEST(TimeZone, CurrentIsTheZoneThatTZNames) {
    const char* saved = std::getenv("TZ");  // NOLINT(concurrency-mt-unsafe)
    // Copied, because a later setenv may overwrite or free what getenv's pointer refers to. The
    // optional keeps an unset TZ apart from an empty one, which matters when it is restored.
    const std::optional<std::string> previous =
        saved == nullptr ? std::nullopt : std::optional<std::string>(saved);

    // A zone file named by its path, through a link as /etc/localtime is one; the zone is the
    // name of the file under zoneinfo, read anew when the link is repointed.
    const oru::testing::TemporaryDirectory files;
    // The files are empty, since it is their path that names the zone. The "posix" folder is not
    // part of the name: posix/Europe/Paris must give Europe/Paris.
    for (const char* zone :
         {"Asia/Tokyo", "America/New_York", "posix/Europe/Paris", "Nowhere/Atlantis"}) {
        oru::testing::writeFile(files / "zoneinfo" / zone, "");
    }
    // create_symlink fails if the name exists, so the old link goes first. remove takes away the
    // link and not the file behind it, and does nothing the first time, when there is no link yet.
    auto pointAt = [&](const char* zone) {
        std::filesystem::remove(files / "localtime");
        std::filesystem::create_symlink(files / "zoneinfo" / zone, files / "localtime");
    };
    // The link's path stays the same while its target changes. The rows for Asia/Tokyo and
    // posix/Europe/Paris set the very same TZ text, so a zone remembered by the value of TZ would
    // fail the later one.
    const std::string link = (files / "localtime").string();
    const struct {
        // The value of TZ. A leading colon is not part of the name or path, so it makes no
        // difference to the zone.
        std::string given;
        const char* linkedZone;  // where the link points, if anywhere
        const char* expected;
    } cases[] = {
        {"Europe/Berlin", nullptr, "Europe/Berlin"},
        {":America/New_York", nullptr, "America/New_York"},
        {(files / "zoneinfo" / "Asia/Tokyo").string(), nullptr, "Asia/Tokyo"},
        {link, "Asia/Tokyo", "Asia/Tokyo"},
        {":" + link, "America/New_York", "America/New_York"},
        {link, "posix/Europe/Paris", "Europe/Paris"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE("TZ=" + given.given);
        if (given.linkedZone != nullptr) pointAt(given.linkedZone);
        setenv("TZ", given.given.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
        EXPECT_EQ(TimeZone::current(), TimeZone{given.expected});
    }
    // A file that is no zone ICU knows is left to ICU, which gives UTC's time under some name.
    pointAt("Nowhere/Atlantis");
    setenv("TZ", link.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    EXPECT_NE(TimeZone::current().identifier, "Nowhere/Atlantis");

    // A failed ASSERT would return before this point and leave TZ set to a path in the temporary
    // directory, so the checks above use EXPECT, which carries on.
    if (previous) {
        setenv("TZ", previous->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
    } else {
        unsetenv("TZ");  // NOLINT(concurrency-mt-unsafe)
    }
}

// 133 minutes are 2 * 60 + 13, hence "2 hr, 13 min". A unit that is zero is dropped unless nothing
// else is left, as with 0 minutes, and a negative span counts as zero.
TEST(DurationFormatStyle, SaysTheTwoLargestUnitsInTheLocalesShortWords) {
    using namespace std::chrono_literals;
    const struct {
        const char* locale;
        // The smaller rest is cut off, not rounded: in the row of 4 days, 3 hours and 59 minutes
        // the answer stays "3 hr" and does not become "4 hr".
        std::chrono::minutes span;
        const char* text;
    } cases[] = {
        {"en", 133min, "2 hr, 13 min"},
        {"en", 120min, "2 hr"},  // no "0 min"
        {"en", 13min, "13 min"},
        {"en", 0min, "0 min"},
        {"en", -5min, "0 min"},
        {"en", 4 * 24 * 60min + 3 * 60min + 59min, "4 days, 3 hr"},  // minutes go from a day on
        {"en", 24 * 60min, "1 day"},
        {"de", 133min, "2 Std., 13 Min."},
        {"ja", 133min, "2 \u6642\u9593 13 \u5206"},  // 2 時間 13 分
        {"ar", 133min, "\u0662 \u0633 \u0648\u0661\u0663 \u062F"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.locale << " " << given.span.count());
        EXPECT_EQ(DurationFormatStyle{Locale{given.locale}}.format(given.span), given.text);
    }
}

// The caller picks the unit and the style puts the count into words in that unit. A negative count
// is taken as zero, so -2 minutes reads "0 min. ago" and never turns into a time to come.
TEST(RelativeFormatStyle, SaysHowLongAgoInTheLocalesShortWords) {
    using Unit = RelativeFormatStyle::Unit;
    const struct {
        const char* locale;
        long count;
        Unit unit;
        const char* text;
    } cases[] = {
        {"en", 7, Unit::minute, "7 min. ago"},     {"en", 1, Unit::hour, "1 hr. ago"},
        {"en", 3, Unit::day, "3 days ago"},        {"en", -2, Unit::minute, "0 min. ago"},
        {"de", 7, Unit::minute, "vor 7 Min."},     {"fr", 2, Unit::hour, "il y a 2\u00A0h"},
        {"ja", 7, Unit::minute, "7 \u5206\u524D"},  // 7 分前
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.locale << " " << given.count);
        EXPECT_EQ(RelativeFormatStyle{Locale{given.locale}}.formatAgo(given.count, given.unit),
                  given.text);
    }
}

}  // namespace
}  // namespace oru::platform
