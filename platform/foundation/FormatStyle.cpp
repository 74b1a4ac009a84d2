#include "platform/foundation/FormatStyle.hpp"

#include "platform/foundation/IcuLocale.hpp"

#include "platform/foundation/ISO8601DateFormatter.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/nounit.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/reldatefmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace oru::platform {
namespace {

namespace number = icu::number;

// ICU's limit on the number of fraction digits of a number format.
constexpr int maximumFractionDigits = 999;

std::string utf8(const icu::UnicodeString& text) {
    std::string bytes;
    text.toUTF8String(bytes);
    return bytes;
}

icu::UnicodeString unicode(std::string_view text) {
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) return {};
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The ICU locale to format with: the identifier read as a language tag, else as an ICU locale
// id ("en_US"). A name whose language ICU has no data for formats with its root locale's
// conventions, the default ones. ICU itself would look such a name up in the process's default
// locale first (Arabic digits for "xx" under LANG=ar_EG); that locale is never used, so that
// the result depends on `identifier` alone.
icu::Locale formattingLocale(const Locale& locale) {
    auto named = icuLocale(locale.identifier);
    if (!named || !hasLanguageData(*named)) return icu::Locale::getRoot();
    return std::move(*named);
}

// The number in plain ASCII, "-1234.50", with exactly `fractionDigits` digits after the point,
// rounded to nearest with ties to even on the double's exact value. The formats give it when ICU
// fails, which only happens when it cannot get memory or locale data.
std::string plainNumber(double value, int fractionDigits) {
    // A sign, 309 integer digits at most, the point and the fraction.
    std::string text(static_cast<std::size_t>(std::numeric_limits<double>::max_exponent10) + 3 +
                         static_cast<std::size_t>(fractionDigits),
                     '\0');
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                            std::chars_format::fixed, fractionDigits);
    if (error != std::errc{}) return {};
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

// A plain number that is zero once rounded ("-0.00") without its sign.
std::string withoutSignOfZero(std::string plain) {
    if (plain.starts_with('-') && plain.find_first_not_of("0.", 1) == std::string::npos) {
        plain.erase(0, 1);
    }
    return plain;
}

std::unique_ptr<icu::TimeZone> timeZoneNamed(const std::string& identifier) {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(unicode(identifier)));
    icu::UnicodeString id;
    icu::UnicodeString unknownID;
    icu::TimeZone::getUnknown().getID(unknownID);
    // For an identifier it does not know ICU gives its unknown zone, "Etc/Unknown". That zone
    // keeps UTC's time; using UTC itself also names it truthfully where a pattern shows the zone.
    if (!zone || zone->getID(id) == unknownID) {
        zone.reset(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
    }
    return zone;
}

// The zone of the file that TZ names by its path, as the C library reads it (":/etc/localtime",
// "/usr/share/zoneinfo/Europe/Berlin"), or of the system's /etc/localtime when TZ is not set:
// the name of the file it leads to under a zoneinfo directory, symbolic links followed, so that
// repointing a link (as changing the system's zone does) is followed too. None when TZ names no
// such file: ICU would take the path itself for the zone's name and know no zone by it; and ICU
// resolves /etc/localtime only once per process.
std::optional<std::string> zoneOfNamedFile() {
    const char* value = std::getenv("TZ");  // NOLINT(concurrency-mt-unsafe): read, never set
    std::string_view named(value != nullptr ? value : "/etc/localtime");
    if (named.starts_with(':')) named.remove_prefix(1);
    if (!named.starts_with('/')) return std::nullopt;
    std::error_code error;
    const std::string file =
        std::filesystem::canonical(std::filesystem::path(named), error).string();
    constexpr std::string_view zoneinfo = "/zoneinfo/";
    const auto at = file.rfind(zoneinfo);
    if (error || at == std::string::npos) return std::nullopt;
    std::string_view identifier = std::string_view(file).substr(at + zoneinfo.size());
    for (std::string_view variant : {"posix/", "right/"}) {
        if (identifier.starts_with(variant)) identifier.remove_prefix(variant.size());
    }
    // A zone ICU does not know comes back as UTC, under another name.
    std::string name(identifier);
    icu::UnicodeString id;
    if (utf8(timeZoneNamed(name)->getID(id)) != name) return std::nullopt;
    return name;
}

}  // namespace

TimeZone TimeZone::current() {
    if (auto named = zoneOfNamedFile()) return TimeZone{std::move(*named)};
    const std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    if (!zone) return TimeZone{"UTC"};
    icu::UnicodeString id;
    zone->getID(id);
    return TimeZone{utf8(id)};
}

std::string PercentFormatStyle::format(double percentage) const {
    const int digits = std::clamp(fractionLength, 0, maximumFractionDigits);
    // The percent unit writes the value as it is; a percent *scale* (what a plain percent style
    // does) would multiply it by 100 first. The sign is decided on the rounded number, so a
    // result that rounds to zero (-0.0, -0.4) has none: "-0%" would claim a deficit that is not
    // there.
    const auto formatter = number::NumberFormatter::withLocale(formattingLocale(locale))
                               .unit(icu::NoUnit::percent())
                               .precision(number::Precision::fixedFraction(digits))
                               .roundingMode(UNUM_ROUND_HALFEVEN)
                               .grouping(UNUM_GROUPING_AUTO)
                               .sign(UNUM_SIGN_NEGATIVE);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = formatter.formatDouble(percentage, status).toString(status);
    if (U_SUCCESS(status)) return utf8(text);

    return withoutSignOfZero(plainNumber(percentage, digits)) + "%";
}

namespace {

number::LocalizedNumberFormatter decimalFormatter(const DecimalFormatStyle& style) {
    const int minimum = std::clamp(style.minimumFractionLength, 0, maximumFractionDigits);
    const int maximum = std::clamp(style.maximumFractionLength, minimum, maximumFractionDigits);
    return number::NumberFormatter::withLocale(formattingLocale(style.locale))
        .precision(number::Precision::minMaxFraction(minimum, maximum))
        .roundingMode(UNUM_ROUND_HALFEVEN)
        .grouping(UNUM_GROUPING_AUTO)
        .sign(UNUM_SIGN_NEGATIVE);  // as for percentages: no "-0"
}

}  // namespace

std::string DecimalFormatStyle::format(double value) const {
    const int minimum = std::clamp(minimumFractionLength, 0, maximumFractionDigits);
    const int maximum = std::clamp(maximumFractionLength, minimum, maximumFractionDigits);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        decimalFormatter(*this).formatDouble(value, status).toString(status);
    if (U_SUCCESS(status)) return utf8(text);

    // Rounded to the maximum, then trailing zeros dropped down to the minimum.
    std::string plain = withoutSignOfZero(plainNumber(value, maximum));
    const auto point = plain.find('.');
    if (point == std::string::npos) return plain;
    const std::size_t shortest = point + 1 + static_cast<std::size_t>(minimum);
    while (plain.size() > shortest && plain.back() == '0') plain.pop_back();
    if (plain.back() == '.') plain.pop_back();
    return plain;
}

std::string DecimalFormatStyle::pluralCategory(double value) const {
    UErrorCode status = U_ZERO_ERROR;
    const number::FormattedNumber formatted = decimalFormatter(*this).formatDouble(value, status);
    const std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(formattingLocale(locale), status));
    if (U_FAILURE(status) || !rules) return "other";
    const icu::UnicodeString category = rules->select(formatted, status);
    return U_SUCCESS(status) ? utf8(category) : "other";
}

DateFormatStyle DateFormatStyle::monthDayHourMinute(Locale locale, TimeZone timeZone) {
    return DateFormatStyle{"MMMdjmm", std::move(locale), std::move(timeZone)};
}

std::string DateFormatStyle::format(Date date) const {
    // The moment as an internet date-time is the answer when ICU fails. ICU's calendar reaches
    // far beyond the years that form can write (-32767 to 32767), but past its own range it
    // writes nonsense without reporting an error, so a moment without that form (or not
    // finite) gets no text from ICU either.
    std::string fallback = ISO8601DateFormatter{}.string(date);
    if (fallback.empty()) return fallback;

    // The locale's best pattern for the skeleton, as a pattern generator of the locale gives
    // it. Making a generator reads much of the locale's data, which costs more than the rest; ICU
    // keeps each locale and skeleton's pattern once found, so this asks for a generator only
    // the first time.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateFormat> formatter(icu::DateFormat::createInstanceForSkeleton(
        unicode(skeleton), formattingLocale(locale), status));
    if (U_FAILURE(status) || !formatter) return fallback;
    formatter->adoptTimeZone(timeZoneNamed(timeZone.identifier).release());

    icu::UnicodeString text;
    formatter->format(date.time_since_epoch().count() * 1000.0, text, nullptr, status);
    if (U_FAILURE(status)) return fallback;
    return utf8(text);
}

namespace {

// A unit of time for ICU, or none when it cannot make one (it can only run out of memory).
using UnitMaker = icu::MeasureUnit* (*)(UErrorCode&);

}  // namespace

std::string DurationFormatStyle::format(std::chrono::minutes span) const {
    const long total = std::max<long>(0, static_cast<long>(span.count()));
    const long days = total / (24 * 60);
    const long hours = total / 60 % 24;
    const long minutes = total % 60;
    // The two largest units the span reaches, those that count zero left out.
    struct Part {
        long count;
        UnitMaker unit;
        const char* plain;
    };
    std::vector<Part> parts;
    if (days > 0) {
        parts = {{days, &icu::MeasureUnit::createDay, "d"},
                 {hours, &icu::MeasureUnit::createHour, "h"}};
    } else if (hours > 0) {
        parts = {{hours, &icu::MeasureUnit::createHour, "h"},
                 {minutes, &icu::MeasureUnit::createMinute, "min"}};
    } else {
        parts = {{minutes, &icu::MeasureUnit::createMinute, "min"}};
    }
    // The larger unit counts one at least; the smaller goes when it counts zero.
    if (parts.size() == 2 && parts.back().count == 0) parts.pop_back();

    // ICU's words, else plain ones: "2 h 13 min".
    std::string plain;
    for (const Part& part : parts) {
        plain += (plain.empty() ? "" : " ") + std::to_string(part.count) + " " + part.plain;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::MeasureFormat formatter(formattingLocale(locale), UMEASFMT_WIDTH_SHORT, status);
    std::vector<icu::Measure> measures;
    for (const Part& part : parts) {
        icu::MeasureUnit* unit = part.unit(status);
        if (U_FAILURE(status) || unit == nullptr) return plain;
        measures.emplace_back(icu::Formattable(static_cast<int32_t>(part.count)), unit, status);
    }
    icu::UnicodeString text;
    icu::FieldPosition position;
    formatter.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position,
                             status);
    if (U_FAILURE(status)) return plain;
    return utf8(text);
}

std::string RelativeFormatStyle::formatAgo(long count, Unit unit) const {
    const long shown = std::max<long>(0, count);
    const auto [relative, plain] = [&]() -> std::pair<URelativeDateTimeUnit, const char*> {
        switch (unit) {
            case Unit::minute: return {UDAT_REL_UNIT_MINUTE, "min"};
            case Unit::hour: return {UDAT_REL_UNIT_HOUR, "h"};
            case Unit::day: return {UDAT_REL_UNIT_DAY, "d"};
        }
        return {UDAT_REL_UNIT_MINUTE, "min"};
    }();
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter formatter(
        formattingLocale(locale), nullptr, UDAT_STYLE_SHORT, UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    if (U_SUCCESS(status)) {
        formatter.formatNumeric(-static_cast<double>(shown), relative, text, status);
    }
    if (U_FAILURE(status)) return std::to_string(shown) + " " + plain + " ago";
    return utf8(text);
}

}  // namespace oru::platform
