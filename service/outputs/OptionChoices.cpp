/*
 * Joins names into a phrase, commas between them and "or" before the last; no names give an empty
 * string.
 */
#include "service/outputs/OptionChoices.hpp"

namespace oru::service {

std::string alternatives(const std::vector<std::string>& names) {
    std::string joined;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0) joined += index + 1 == names.size() ? " or " : ", ";
        joined += names[index];
    }
    return joined;
}

}  // namespace oru::service
