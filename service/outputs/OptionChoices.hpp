#pragma once

// The choices of an option that takes one of a fixed few values: their names, as its
// declaration lists them, and "a, b or c" for a message that names them.

#include "platform/foundation/NameTable.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace oru::service {

// "a, b or c".
std::string alternatives(const std::vector<std::string>& names);

// Every name of a name table.
template <class Value, std::size_t count>
std::vector<std::string> namesOf(const platform::ValueName<Value> (&table)[count]) {
    std::vector<std::string> names;
    for (const auto& row : table) names.emplace_back(row.name);
    return names;
}

}  // namespace oru::service
