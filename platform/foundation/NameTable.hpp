#pragma once

// Names of an enumeration's values, as the command line and file names spell them: one table
// per enumeration, read both ways.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace oru::platform {

template <class Value>
struct ValueName {
    Value value;
    std::string_view name;
};

// The name of `value` in `table`; the first row's name when the table lacks it.
template <class Value, std::size_t count>
constexpr std::string_view nameIn(const ValueName<Value> (&table)[count], Value value) {
    const auto* row = std::ranges::find(table, value, &ValueName<Value>::value);
    return row != std::ranges::end(table) ? row->name : table[0].name;
}

// The value named `name` in `table`, if any; names are compared exactly.
template <class Value, std::size_t count>
constexpr std::optional<Value> valueNamed(const ValueName<Value> (&table)[count],
                                          std::string_view name) {
    const auto* row = std::ranges::find(table, name, &ValueName<Value>::name);
    if (row == std::ranges::end(table)) return std::nullopt;
    return row->value;
}

}  // namespace oru::platform
