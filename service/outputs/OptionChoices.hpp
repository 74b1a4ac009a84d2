#pragma once

// How the command line writes a list of choices: "a|b|c" in the usage, "a, b or c" in a
// message.

#include "platform/foundation/NameTable.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace oru::service {

enum class Spelling { usage, message };

std::string alternatives(const std::vector<std::string_view>& names, Spelling spelling);

// Every name of a name table.
template <class Value, std::size_t count>
std::string choicesOf(const platform::ValueName<Value> (&table)[count], Spelling spelling) {
    std::vector<std::string_view> names;
    for (const auto& row : table) names.push_back(row.name);
    return alternatives(names, spelling);
}

}  // namespace oru::service
