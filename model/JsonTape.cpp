#include "model/JsonTape.hpp"

#include <boost/json/basic_parser_impl.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace oru::detail {
namespace {

// A number's parts as written: "-12.50e3" is negative, "12", "50" and 3. The exponent
// saturates far beyond any exponent that matters, so that no text can overflow it.
struct WrittenNumber {
    bool negative;
    std::string_view whole;     // the digits before the point
    std::string_view fraction;  // the digits after it, if any
    long long exponent;

    explicit WrittenNumber(std::string_view number)
        : negative(number.starts_with('-')), exponent(0) {
        if (negative) number.remove_prefix(1);
        const std::size_t exponentAt = number.find_first_of("eE");
        if (exponentAt != std::string_view::npos) {
            std::string_view digits = number.substr(exponentAt + 1);
            const bool negativeExponent = digits.starts_with('-');
            if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
            for (char digit : digits) {
                exponent = std::min(exponent * 10 + (digit - '0'), 1LL << 40);
            }
            if (negativeExponent) exponent = -exponent;
        }
        const std::string_view mantissa = number.substr(0, exponentAt);
        const std::size_t point = mantissa.find('.');
        whole = mantissa.substr(0, point);
        if (point != std::string_view::npos) fraction = mantissa.substr(point + 1);
    }
};

// The decimal exponent of a number's leading significant digit, saturated: for "0.00123e5" it
// is 2. Only its sign is needed, to tell an overflow from an underflow.
long long leadingDigitExponent(std::string_view number) {
    const WrittenNumber written(number);
    std::size_t firstSignificant = written.whole.find_first_not_of('0');
    if (firstSignificant != std::string_view::npos) {
        const auto wholeDigits = static_cast<long long>(written.whole.size() - firstSignificant);
        return written.exponent + wholeDigits - 1;
    }
    std::size_t leadingZeros = written.fraction.find_first_not_of('0');
    if (leadingZeros == std::string_view::npos) return 0;  // the number is zero
    return written.exponent - static_cast<long long>(leadingZeros) - 1;
}

// The value of a number as a signed 64-bit integer when the number as written is whole and
// within range, decided on its digits rather than on a rounded conversion: "2.50e1" is 25 and
// "9007199254740993.0" is exactly that, while "2.0000000000000001" and "1e-400" have a
// fractional part. Zero in any form, "-0" included, is 0.
std::optional<std::int64_t> exactWholeNumber(std::string_view number) {
    const WrittenNumber written(number);
    // The significant digits, from the first non-zero one to the last: the number is their
    // integer times ten to `exponent`.
    std::string digits;
    digits.reserve(written.whole.size() + written.fraction.size());
    digits.append(written.whole).append(written.fraction);
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 0;
    const std::size_t last = digits.find_last_not_of('0');
    long long exponent = written.exponent - static_cast<long long>(written.fraction.size()) +
                         static_cast<long long>(digits.size() - 1 - last);
    digits = digits.substr(first, last + 1 - first);
    // With a non-zero last digit, a negative exponent leaves a fraction.
    if (exponent < 0) return std::nullopt;
    // Beyond 19 digits lies beyond 64 bits; within them the magnitude fits an unsigned 64-bit
    // integer, which the range check below can compare.
    constexpr long long mostDigits = std::numeric_limits<std::int64_t>::digits10 + 1;
    if (static_cast<long long>(digits.size()) + exponent > mostDigits) return std::nullopt;
    digits.append(static_cast<std::size_t>(exponent), '0');
    std::uint64_t magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    constexpr std::uint64_t largest = std::numeric_limits<std::int64_t>::max();
    if (magnitude > largest + (written.negative ? 1 : 0)) return std::nullopt;
    if (!written.negative) return static_cast<std::int64_t>(magnitude);
    // Negated in unsigned arithmetic, which also reaches the lowest value, -2^63.
    return static_cast<std::int64_t>(~magnitude + 1);
}

// The parser works a number's decimal exponent out as a machine integer and fails on a valid
// number whose exponent overflows it, although the tape never uses the parser's conversion.
// Exponents of more than `kept` significant digits are therefore rewritten to `kept` nines
// before parsing: the number still overflows, or is still too small to tell from zero, exactly
// as before, for any mantissa shorter than a billion digits. None when nothing needs rewriting.
std::optional<std::string> withHugeExponentsClamped(std::string_view document) {
    constexpr std::size_t kept = 9;
    std::optional<std::string> rewritten;
    bool inString = false;
    for (std::size_t at = 0; at < document.size(); ++at) {
        char c = document[at];
        if (inString) {
            if (c == '\\') ++at;  // the escaped character cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        // Outside strings an 'e' after a digit can only open a number's exponent.
        bool exponent =
            (c == 'e' || c == 'E') && at > 0 && document[at - 1] >= '0' && document[at - 1] <= '9';
        if (!exponent) continue;
        std::size_t digits = at + 1;
        if (digits < document.size() && (document[digits] == '+' || document[digits] == '-')) {
            ++digits;
        }
        std::size_t significant = digits;
        while (significant < document.size() && document[significant] == '0') ++significant;
        std::size_t end = significant;
        while (end < document.size() && document[end] >= '0' && document[end] <= '9') ++end;
        if (end - significant > kept) {
            if (!rewritten) rewritten.emplace(document);
            std::size_t shift = document.size() - rewritten->size();
            rewritten->replace(digits - shift, end - digits, std::string(kept, '9'));
        }
        at = end - 1;
    }
    return rewritten;
}

bool isIntegerForm(std::string_view number) {
    return number.find_first_of(".eE") == std::string_view::npos;
}

// The value of a number written without fraction or exponent, when it fits 64 bits.
std::optional<std::int64_t> integer64(std::string_view number) {
    if (!isIntegerForm(number)) return std::nullopt;
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc()) return std::nullopt;
    return value;
}

}  // namespace

// Receives the parser's events and lays the tape out.
class TapeBuilder {
public:
    static constexpr std::size_t max_array_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_object_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_string_size = std::numeric_limits<std::size_t>::max();
    static constexpr std::size_t max_key_size = std::numeric_limits<std::size_t>::max();

    explicit TapeBuilder(JsonTape& tape) : tape_(tape) {}

    bool on_document_begin(boost::json::error_code&) { return true; }
    bool on_document_end(boost::json::error_code&) { return true; }

    bool on_object_begin(boost::json::error_code&) { return open(JsonKind::object); }
    bool on_object_end(std::size_t, boost::json::error_code&) { return close(); }
    bool on_array_begin(boost::json::error_code&) { return open(JsonKind::array); }
    bool on_array_end(std::size_t, boost::json::error_code&) { return close(); }

    bool on_key_part(boost::json::string_view part, std::size_t, boost::json::error_code&) {
        return appendText(part);
    }
    bool on_key(boost::json::string_view last, std::size_t, boost::json::error_code&) {
        return finishText(JsonKind::string, last);
    }
    bool on_string_part(boost::json::string_view part, std::size_t, boost::json::error_code&) {
        return appendText(part);
    }
    bool on_string(boost::json::string_view last, std::size_t, boost::json::error_code&) {
        return finishText(JsonKind::string, last);
    }

    // The parser's own conversions are ignored: the number's text is kept instead.
    bool on_number_part(boost::json::string_view part, boost::json::error_code&) {
        return appendText(part);
    }
    bool on_int64(std::int64_t, boost::json::string_view last, boost::json::error_code&) {
        return finishText(JsonKind::number, last);
    }
    bool on_uint64(std::uint64_t, boost::json::string_view last, boost::json::error_code&) {
        return finishText(JsonKind::number, last);
    }
    bool on_double(double, boost::json::string_view last, boost::json::error_code&) {
        return finishText(JsonKind::number, last);
    }

    bool on_bool(bool, boost::json::error_code&) { return push(JsonKind::boolean); }
    bool on_null(boost::json::error_code&) { return push(JsonKind::null); }
    bool on_comment_part(boost::json::string_view, boost::json::error_code&) { return true; }
    bool on_comment(boost::json::string_view, boost::json::error_code&) { return true; }

private:
    bool push(JsonKind kind, std::size_t offset = 0, std::size_t length = 0) {
        tape_.entries_.push_back(JsonTape::Entry{kind, 0, offset, length});
        return true;
    }
    bool open(JsonKind kind) {
        open_.push_back(tape_.entries_.size());
        return push(kind);
    }
    bool close() {
        tape_.entries_[open_.back()].end = tape_.entries_.size();
        open_.pop_back();
        return true;
    }
    bool appendText(boost::json::string_view part) {
        if (!textStart_) textStart_ = tape_.text_.size();
        tape_.text_.append(part.data(), part.size());
        return true;
    }
    bool finishText(JsonKind kind, boost::json::string_view last) {
        std::size_t start = textStart_.value_or(tape_.text_.size());
        textStart_.reset();
        tape_.text_.append(last.data(), last.size());
        return push(kind, start, tape_.text_.size() - start);
    }

    JsonTape& tape_;
    std::vector<std::size_t> open_;         // entries of the containers not yet closed
    std::optional<std::size_t> textStart_;  // where the text being received began
};

std::optional<JsonTape> JsonTape::parse(std::string_view document, std::size_t maximumNesting) {
    const std::optional<std::string> clamped = withHugeExponentsClamped(document);
    if (clamped) document = *clamped;

    JsonTape tape;
    boost::json::parse_options options;
    options.max_depth = maximumNesting;
    boost::json::basic_parser<TapeBuilder> parser(options, tape);
    boost::json::error_code error;
    std::size_t consumed = parser.write_some(false, document.data(), document.size(), error);
    if (error || consumed != document.size() || !parser.done()) return std::nullopt;
    return tape;
}

std::optional<double> JsonTape::Node::number() const {
    std::string_view text = string();
    // An integer within 64 bits converts exactly as the fast parser converts it, which keeps
    // "-0" a plain zero there too.
    if (auto whole = integer64(text)) return static_cast<double>(*whole);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too small to tell from zero is zero, as the nearest double; too large fits nowhere.
        if (leadingDigitExponent(text) >= 0) return std::nullopt;
        return text.front() == '-' ? -0.0 : 0.0;
    }
    return value;
}

std::optional<std::int64_t> JsonTape::Node::integer() const {
    return exactWholeNumber(string());
}

}  // namespace oru::detail
