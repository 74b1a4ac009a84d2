#pragma once

// Names that must stay inside the directory they are looked up in, such as an app group's
// identifier or a resource's file name.

#include <string_view>

namespace oru::platform {

// True when `name` can only name an entry directly inside a directory: not empty, not "." or
// "..", and without a slash or a NUL.
inline bool isSinglePathComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace oru::platform
