/*
 * Checks how UserDirectories::from() works out the data, state, config and runtime directories
 * from a set of environment values. The values are passed in, so no test reads or changes the real
 * environment. The first three directories share one chain of fallbacks, while the runtime
 * directory has none.
 */
#include "platform/foundation/UserDirectories.hpp"

#include <gtest/gtest.h>

namespace oru::platform {
namespace {

// The first absolute path wins: the directory's own variable, then HOME, then the home in the user
// database, the last two with `.local/share` added. A relative value is skipped, not resolved, so
// HOME as `home` leads to `/db/.local/share`.
TEST(UserDirectories, DataHomeFollowsTheBaseDirectoryRules) {
    const struct {
        const char* name;
        // The cases fill this by position, so reordering its fields would change what they mean.
        EnvironmentValues given;
        std::optional<std::filesystem::path> dataHome;
    } cases[] = {
        {"absolute XDG_DATA_HOME wins", {"/xdg", "/home/u", "/db", {}}, "/xdg"},
        {"relative XDG_DATA_HOME is ignored",
         {"rel/xdg", "/home/u", "/db", {}},
         "/home/u/.local/share"},
        {"empty XDG_DATA_HOME is ignored", {"", "/home/u", "/db", {}}, "/home/u/.local/share"},
        {"HOME without XDG_DATA_HOME", {{}, "/home/u", "/db", {}}, "/home/u/.local/share"},
        {"user database when HOME is unset", {{}, {}, "/db", {}}, "/db/.local/share"},
        {"user database when HOME is relative", {{}, "home", "/db", {}}, "/db/.local/share"},
        {"no absolute home at all", {{}, "home", "db", {}}, std::nullopt},
        {"nothing known", {}, std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(UserDirectories::from(given.given).dataHome, given.dataHome);
    }
}

TEST(UserDirectories, StateHomeFollowsTheSameRulesUnderItsOwnVariable) {
    EXPECT_EQ(UserDirectories::from({.home = "/home/u", .xdgStateHome = "/state"}).stateHome,
              std::filesystem::path("/state"));
    // The data directory's variable is absolute here and must not affect the state directory,
    // which falls back to HOME.
    EXPECT_EQ(
        UserDirectories::from({.xdgDataHome = "/xdg", .home = "/home/u", .xdgStateHome = "state"})
            .stateHome,
        std::filesystem::path("/home/u/.local/state"));
    EXPECT_EQ(UserDirectories::from({.userDatabaseHome = "/db"}).stateHome,
              std::filesystem::path("/db/.local/state"));
    // With the relative path ignored and no home known, there is nothing left to build on.
    EXPECT_EQ(UserDirectories::from({.xdgStateHome = "rel"}).stateHome, std::nullopt);
}

TEST(UserDirectories, ConfigHomeFollowsTheSameRulesUnderItsOwnVariable) {
    EXPECT_EQ(UserDirectories::from({.home = "/home/u", .xdgConfigHome = "/config"}).configHome,
              std::filesystem::path("/config"));
    EXPECT_EQ(UserDirectories::from({.home = "/home/u", .xdgConfigHome = "config"}).configHome,
              std::filesystem::path("/home/u/.config"));
    EXPECT_EQ(UserDirectories::from({.xdgConfigHome = "rel"}).configHome, std::nullopt);
}

// A home directory is no substitute here: with HOME alone the result stays empty, so callers must
// handle having no runtime directory.
TEST(UserDirectories, RuntimeDirectoryOnlyFromAnAbsoluteXdgRuntimeDir) {
    EXPECT_EQ(UserDirectories::from({.xdgRuntimeDir = "/run/user/7"}).runtimeDir,
              std::filesystem::path("/run/user/7"));
    EXPECT_EQ(UserDirectories::from({.xdgRuntimeDir = "run"}).runtimeDir, std::nullopt);
    EXPECT_EQ(UserDirectories::from({.home = "/home/u"}).runtimeDir, std::nullopt);
}

}  // namespace
}  // namespace oru::platform
