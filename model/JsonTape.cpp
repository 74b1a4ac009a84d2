#include "model/JsonTape.hpp"

#include <boost/json/basic_parser_impl.hpp>

#include <charconv>
#include <limits>

namespace oru::detail {
namespace {

// The decimal exponent of a number's leading significant digit, saturated: for "0.00123e5" it
// is 2. Only its sign is needed, to tell an overflow from an underflow.
long long leadingDigitExponent(std::string_view number) {
    std::size_t exponentAt = number.find_first_of("eE");
    std::string_view mantissa = number.substr(0, exponentAt);
    long long exponent = 0;
    if (exponentAt != std::string_view::npos) {
        std::string_view digits = number.substr(exponentAt + 1);
        bool negative = !digits.empty() && digits.front() == '-';
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
            digits.remove_prefix(1);
        }
        for (char digit : digits) {
            exponent = std::min(exponent * 10 + (digit - '0'), 1LL << 40);
        }
        if (negative) exponent = -exponent;
    }
    if (!mantissa.empty() && mantissa.front() == '-') mantissa.remove_prefix(1);
    std::size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    std::size_t firstSignificant = whole.find_first_not_of('0');
    if (firstSignificant != std::string_view::npos) {
        return exponent + static_cast<long long>(whole.size() - firstSignificant) - 1;
    }
    std::string_view fraction = point == std::string_view::npos ? "" : mantissa.substr(point + 1);
    std::size_t leadingZeros = fraction.find_first_not_of('0');
    if (leadingZeros == std::string_view::npos) return 0;  // the number is zero
    return exponent - static_cast<long long>(leadingZeros) - 1;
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
        bool exponent = (c == 'e' || c == 'E') && at > 0 && document[at - 1] >= '0' &&
                        document[at - 1] <= '9';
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
    bool on_object_end(std::size_t count, boost::json::error_code&) { return close(count); }
    bool on_array_begin(boost::json::error_code&) { return open(JsonKind::array); }
    bool on_array_end(std::size_t count, boost::json::error_code&) { return close(count); }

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
    bool close(std::size_t count) {
        JsonTape::Entry& container = tape_.entries_[open_.back()];
        container.end = tape_.entries_.size();
        container.length = count;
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
    std::vector<std::size_t> open_;          // entries of the containers not yet closed
    std::optional<std::size_t> textStart_;   // where the text being received began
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
    std::string_view text = string();
    if (isIntegerForm(text)) return integer64(text);
    auto value = number();
    return value ? wholeNumber(*value) : std::nullopt;
}

}  // namespace oru::detail
