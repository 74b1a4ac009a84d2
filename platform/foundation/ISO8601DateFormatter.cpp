#include "platform/foundation/ISO8601DateFormatter.hpp"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

namespace oru::platform {
namespace {

namespace chrono = std::chrono;

// The fields of an internet date-time as written, before any of them is checked for range.
struct Fields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::string_view fraction;  // the digits after the ".", empty without them
    char offsetSign = '+';
    int offsetHours = 0;
    int offsetMinutes = 0;
};

// Walks the text front to back; every step consumes what it recognises and reports whether it
// did, so that a grammar reads as a chain of steps.
class Cursor {
public:
    explicit Cursor(std::string_view text) : rest_(text) {}

    [[nodiscard]] bool atEnd() const { return rest_.empty(); }

    // One character, any of `choices`.
    bool oneOf(std::string_view choices, char& taken) {
        if (rest_.empty() || choices.find(rest_.front()) == std::string_view::npos) return false;
        taken = rest_.front();
        rest_.remove_prefix(1);
        return true;
    }

    bool oneOf(std::string_view choices) {
        char ignored = 0;
        return oneOf(choices, ignored);
    }

    // Exactly `count` ASCII digits, as a number.
    bool number(std::size_t count, int& value) {
        if (rest_.size() < count) return false;
        int read = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!isDigit(rest_[i])) return false;
            read = read * 10 + (rest_[i] - '0');
        }
        value = read;
        rest_.remove_prefix(count);
        return true;
    }

    // One ASCII digit or more.
    bool digits(std::string_view& taken) {
        std::size_t count = 0;
        while (count < rest_.size() && isDigit(rest_[count])) ++count;
        if (count == 0) return false;
        taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return true;
    }

private:
    // Not std::isdigit: its answer depends on the locale, the grammar's does not.
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view rest_;
};

std::optional<Fields> readFields(std::string_view text, bool withFraction) {
    Cursor in(text);
    Fields f;
    const bool dateAndTime = in.number(4, f.year) && in.oneOf("-") && in.number(2, f.month) &&
                             in.oneOf("-") && in.number(2, f.day) && in.oneOf("Tt") &&
                             in.number(2, f.hour) && in.oneOf(":") && in.number(2, f.minute) &&
                             in.oneOf(":") && in.number(2, f.second);
    if (!dateAndTime) return std::nullopt;
    if (withFraction && !(in.oneOf(".") && in.digits(f.fraction))) return std::nullopt;
    const bool zone =
        in.oneOf("Zz") || (in.oneOf("+-", f.offsetSign) && in.number(2, f.offsetHours) &&
                           in.oneOf(":") && in.number(2, f.offsetMinutes));
    if (!zone || !in.atEnd()) return std::nullopt;
    return f;
}

// "0.<digits>" as the nearest double. A fraction too small for a double (hundreds of leading
// zeros) is 0, which is also the nearest double.
double fractionValue(std::string_view digits) {
    std::string decimal = "0.";
    decimal += digits;
    double value = 0;
    const char* begin = decimal.data();
    const auto [end, error] = std::from_chars(begin, begin + decimal.size(), value);
    return error == std::errc{} ? value : 0;
}

// `value` (not negative) in decimal, with leading zeros up to `width` digits.
void appendPadded(std::string& text, std::int64_t value, std::ptrdiff_t width) {
    std::array<char, 24> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    const std::ptrdiff_t length = end - buffer.data();
    if (length < width) text.append(static_cast<std::size_t>(width - length), '0');
    text.append(buffer.data(), end);
}

}  // namespace

std::optional<Date> ISO8601DateFormatter::date(std::string_view text) const {
    const auto fields = readFields(text, contains(formatOptions, Options::withFractionalSeconds));
    if (!fields) return std::nullopt;
    const Fields& f = *fields;

    const chrono::year_month_day day{chrono::year{f.year},
                                     chrono::month{static_cast<unsigned>(f.month)},
                                     chrono::day{static_cast<unsigned>(f.day)}};
    // A leap second, 23:59:60, is refused with the other impossible times: seconds since 1970
    // skip leap seconds, so no Date stands for one.
    if (!day.ok() || f.hour > 23 || f.minute > 59 || f.second > 59 || f.offsetHours > 23 ||
        f.offsetMinutes > 59) {
        return std::nullopt;
    }

    const chrono::sys_seconds local = chrono::sys_days{day} + chrono::hours{f.hour} +
                                      chrono::minutes{f.minute} + chrono::seconds{f.second};
    const chrono::minutes offset = chrono::hours{f.offsetHours} + chrono::minutes{f.offsetMinutes};
    const chrono::sys_seconds utc = f.offsetSign == '-' ? local + offset : local - offset;

    // Whole seconds first and the fraction added once, so that ".000" and no fraction at all
    // give the very same Date.
    double seconds = static_cast<double>(utc.time_since_epoch().count());
    if (!f.fraction.empty()) seconds += fractionValue(f.fraction);
    return Date{Seconds{seconds}};
}

std::string ISO8601DateFormatter::string(Date date) const {
    // Rounding goes through a 64-bit count of milliseconds. The bound keeps that count far from
    // overflowing and still lies beyond the calendar's last year (about 1.03e12 seconds away).
    const double seconds = date.time_since_epoch().count();
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e13) return {};
    const chrono::sys_time<chrono::milliseconds> moment{
        chrono::round<chrono::milliseconds>(chrono::duration<double>{seconds})};

    const chrono::sys_days first{chrono::year::min() / chrono::January / 1};
    const chrono::sys_days last{chrono::year::max() / chrono::December / 31};
    if (moment < first || moment >= last + chrono::days{1}) return {};

    const chrono::sys_days day = chrono::floor<chrono::days>(moment);
    const chrono::year_month_day calendar{day};
    const chrono::hh_mm_ss time{moment - day};

    std::string text;
    const int year = static_cast<int>(calendar.year());
    if (year >= 0 && year <= 9999) {
        appendPadded(text, year, 4);
    } else {
        text += year < 0 ? '-' : '+';
        appendPadded(text, std::abs(year), 6);
    }
    text += '-';
    appendPadded(text, static_cast<unsigned>(calendar.month()), 2);
    text += '-';
    appendPadded(text, static_cast<unsigned>(calendar.day()), 2);
    text += 'T';
    appendPadded(text, time.hours().count(), 2);
    text += ':';
    appendPadded(text, time.minutes().count(), 2);
    text += ':';
    appendPadded(text, time.seconds().count(), 2);
    if (contains(formatOptions, Options::withFractionalSeconds)) {
        text += '.';
        appendPadded(text, time.subseconds().count(), 3);
    }
    text += 'Z';
    return text;
}

}  // namespace oru::platform
