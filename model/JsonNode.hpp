#pragma once

// What the record reader needs of a parsed JSON value, so that it can read from either parser.

#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace oru::detail {

enum class JsonKind { null, boolean, number, string, array, object };

// A node gives its kind and, for the kind it has: its text; its number as a double (none when
// the number lies beyond the double range) or as a signed 64-bit integer (none when the number
// as written is not a whole number within that range); its fields in document order; and its
// elements in order, stopping when the visitor returns false.
template <class Node>
concept JsonNode = requires(const Node& node) {
    { node.kind() } -> std::same_as<JsonKind>;
    { node.string() } -> std::convertible_to<std::string_view>;
    { node.number() } -> std::same_as<std::optional<double>>;
    { node.integer() } -> std::same_as<std::optional<std::int64_t>>;
    node.forEachField([](std::string_view, const Node&) {});
    node.forEachElement([](const Node&) { return true; });
};

// The value of `number` as a signed 64-bit integer when it is whole and within range.
inline std::optional<std::int64_t> wholeNumber(double number) {
    constexpr double limit = 0x1p63;  // 2^63, the first value past INT64_MAX
    if (!(number >= -limit && number < limit) || std::trunc(number) != number) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

}  // namespace oru::detail
