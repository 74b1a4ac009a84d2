/*
 * Gives tests scratch space on disk, with helpers that write, read and check the mode of files.
 * writeFile makes the missing parent folders itself, so a test can name a nested path straight
 * away. Failures surface as std::runtime_error or a filesystem exception, except during clean-up.
 */
#pragma once

// A fresh directory for one test, removed with everything in it when the test ends.

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace oru::testing {

class TemporaryDirectory {
public:
    TemporaryDirectory() {
        // mkdtemp overwrites the X's in this very buffer, so the path is taken from it after the
        // call.
        std::string pattern = (std::filesystem::temp_directory_path() / "oru-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    // A copy would delete the same directory a second time, perhaps while the first object still
    // uses it.
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    ~TemporaryDirectory() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(std::string_view name) const {
        return path_ / name;
    }

private:
    std::filesystem::path path_;
};

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline mode_t permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    // lstat looks at a symbolic link itself, not its target. The mask drops the file type: 0100600
    // becomes 0600.
    if (::lstat(path.c_str(), &status) != 0)
        throw std::runtime_error("cannot stat " + path.string());
    return status.st_mode & 07777;
}

}  // namespace oru::testing
