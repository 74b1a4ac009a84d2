#pragma once

// The per-user directories that the bridge and the widget keep their files under (the shared
// snapshot's container is in the data home), found the way the freedesktop base-directory
// convention finds them.
//
// Finding them is split in two so that the rules can be tested without touching the process:
// `EnvironmentValues::current()` reads the environment and the user database once, at the
// program's edge, and `UserDirectories::from()` applies the rules to those values.

#include <filesystem>
#include <optional>
#include <string>

namespace oru::platform {

struct EnvironmentValues {
    std::optional<std::string> xdgDataHome;       // XDG_DATA_HOME
    std::optional<std::string> home;              // HOME
    std::optional<std::string> userDatabaseHome;  // the home directory of the user database entry
                                                  // (looked up only when HOME is no absolute path)
    std::optional<std::string> xdgRuntimeDir;     // XDG_RUNTIME_DIR
    std::optional<std::string> language;          // LANGUAGE: preferred languages, ':'-separated
    std::optional<std::string> lcAll;             // LC_ALL
    std::optional<std::string> lcMessages;        // LC_MESSAGES
    std::optional<std::string> lang;              // LANG
    std::optional<std::string> xdgStateHome;      // XDG_STATE_HOME
    std::optional<std::string> xdgConfigHome;     // XDG_CONFIG_HOME

    // The values of the running process: its environment and its real user's entry.
    static EnvironmentValues current();
};

struct UserDirectories {
    // Where per-user data live: XDG_DATA_HOME when it is an absolute path, else
    // <home>/.local/share with the home from HOME, or from the user database when HOME is not
    // an absolute path; none when no absolute home can be had.
    std::optional<std::filesystem::path> dataHome;
    // Where per-user state lives (what outlasts a restart but is not worth keeping):
    // XDG_STATE_HOME when it is an absolute path, else <home>/.local/state, the home found as
    // for `dataHome`; none when no absolute home can be had.
    std::optional<std::filesystem::path> stateHome;
    // Where the user's settings live: XDG_CONFIG_HOME when it is an absolute path, else
    // <home>/.config, the home found as for `dataHome`; none when no absolute home can be had.
    std::optional<std::filesystem::path> configHome;
    // Where per-user sockets live: XDG_RUNTIME_DIR when it is an absolute path, else none.
    std::optional<std::filesystem::path> runtimeDir;

    static UserDirectories from(const EnvironmentValues& values);

    friend bool operator==(const UserDirectories&, const UserDirectories&) = default;
};

}  // namespace oru::platform
