/*
 * Builds the error values that failing operations return and renders them as one line of text.
 */
#include "platform/foundation/Error.hpp"

#include <cstring>

namespace oru::platform {

Error FileError::make(Code code, std::string description) {
    return Error{std::string(domain), code, std::move(description)};
}

// The number arrives as a parameter, so the allocations made before strerror() runs cannot change
// it.
Error posixError(int errnoValue, std::string_view what) {
    std::string description(what);
    description += ": ";
    description += std::strerror(errnoValue);
    return Error{std::string(posixErrorDomain), errnoValue, std::move(description)};
}

std::string describe(const Error& error) {
    return error.description + " (" + error.domain + " error " + std::to_string(error.code) + ")";
}

}  // namespace oru::platform
