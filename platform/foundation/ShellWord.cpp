/*
 * Builds words for shell scripts one byte at a time, either quoting a text or replacing what a
 * function name may not hold.
 */
#include "platform/foundation/ShellWord.hpp"

namespace oru::platform {

std::string singleQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string functionNamePart(std::string_view program) {
    std::string name;
    for (const char c : program) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        // Different programs can share a result: "a-b" and "a_b" both give "a_b". A two-byte UTF-8
        // letter becomes two underscores.
        name += kept ? c : '_';
    }
    return name;
}

}  // namespace oru::platform
