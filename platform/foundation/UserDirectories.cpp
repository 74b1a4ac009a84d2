/*
 * Reads environment variables and, when needed, the user database into plain strings, then derives
 * the directories from those strings alone. Each candidate path goes through the same check, so an
 * unset, empty or relative value counts as not given and the next source is tried. What has no
 * usable source ends as none rather than as an error.
 */
#include "platform/foundation/UserDirectories.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace oru::platform {
namespace {

std::optional<std::string> environmentValue(const char* name) {
    // The process environment is only read here, once, before any thread exists.
    const char* value = std::getenv(name);  // NOLINT(concurrency-mt-unsafe)
    // An unset variable gives none, while one set to nothing gives an empty string; absolutePath()
    // rejects both.
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> homeFromUserDatabase() {
    long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf() returns -1 when it names no limit, hence the 4096 to start from.
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 4096);
    passwd entry{};
    passwd* found = nullptr;
    // ERANGE means that the entry did not fit, so the buffer doubles until it does; any other
    // result ends the loop. A user without an entry leaves `found` null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (found == nullptr || found->pw_dir == nullptr) return std::nullopt;
    // The entry's strings lie in `buffer`, which dies with this call, so the directory is copied
    // out.
    return std::string(found->pw_dir);
}

std::optional<std::filesystem::path> absolutePath(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    return std::filesystem::path(*value);
}

// The XDG variable when it is an absolute path, else the home's `fallback` subdirectory.
std::optional<std::filesystem::path> baseDirectory(const std::optional<std::string>& variable,
                                                   const EnvironmentValues& values,
                                                   const std::filesystem::path& fallback) {
    if (auto given = absolutePath(variable)) return given;
    auto home = absolutePath(values.home);
    if (!home) home = absolutePath(values.userDatabaseHome);
    if (!home) return std::nullopt;
    // With XDG_DATA_HOME "data" and HOME "/home/u", the relative "data" is passed over and the
    // result is /home/u/.local/share. `fallback` must stay relative, since appending an absolute
    // path would replace the home.
    return *home / fallback;
}

}  // namespace

EnvironmentValues EnvironmentValues::current() {
    std::optional<std::string> home = environmentValue("HOME");
    // The user database serves only when HOME is no absolute path; asking it costs a start
    // a dozen system calls (name service configuration, the password file).
    std::optional<std::string> userDatabaseHome;
    if (!absolutePath(home)) userDatabaseHome = homeFromUserDatabase();
    return EnvironmentValues{
        .xdgDataHome = environmentValue("XDG_DATA_HOME"),
        .home = std::move(home),
        .userDatabaseHome = std::move(userDatabaseHome),
        .xdgRuntimeDir = environmentValue("XDG_RUNTIME_DIR"),
        .language = environmentValue("LANGUAGE"),
        .lcAll = environmentValue("LC_ALL"),
        .lcMessages = environmentValue("LC_MESSAGES"),
        .lang = environmentValue("LANG"),
        .xdgStateHome = environmentValue("XDG_STATE_HOME"),
        .xdgConfigHome = environmentValue("XDG_CONFIG_HOME"),
    };
}

UserDirectories UserDirectories::from(const EnvironmentValues& values) {
    UserDirectories directories;
    directories.dataHome = baseDirectory(values.xdgDataHome, values, ".local/share");
    directories.stateHome = baseDirectory(values.xdgStateHome, values, ".local/state");
    directories.configHome = baseDirectory(values.xdgConfigHome, values, ".config");
    // No home-based fallback here.
    directories.runtimeDir = absolutePath(values.xdgRuntimeDir);
    return directories;
}

}  // namespace oru::platform
