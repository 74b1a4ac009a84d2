#pragma once

// A file location, such as the app group's container or the snapshot file inside it: a path
// that components are appended to and removed from.

#include <filesystem>
#include <string_view>

namespace oru::platform {

struct URL {
    std::filesystem::path path;

    [[nodiscard]] URL appendingPathComponent(std::string_view component) const {
        return URL{path / component};
    }
    [[nodiscard]] URL deletingLastPathComponent() const { return URL{path.parent_path()}; }

    friend bool operator==(const URL&, const URL&) = default;
};

// True when `name` can only name an entry directly inside a directory: not empty, not "." or
// "..", and without a slash or a NUL.
inline bool isSinglePathComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

}  // namespace oru::platform
