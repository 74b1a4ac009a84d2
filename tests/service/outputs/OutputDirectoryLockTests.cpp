/*
 * Checks that one holder at a time can lock an output directory, and that a refusal says who holds
 * it. The fixture tests take the lock on a real temporary directory, from this process and from a
 * forked child, and look at the lock file itself. The plain tests need no lock: they check the
 * wording of the refusal, and the two functions that work on text, one finding a user service unit
 * in control group lines, the other looking for the window option in a command line.
 */
#include "service/outputs/OutputDirectoryLock.hpp"

#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

namespace oru::service {
namespace {

using namespace oru::platform;

using oru::testing::permissionsOf;
using oru::testing::readFile;
using oru::testing::writeFile;

class OutputDirectoryLocks : public ::testing::Test {
protected:
    oru::testing::TemporaryDirectory directory;
    // Built from directory, so it has to be declared after it.
    std::filesystem::path lockFile = directory / ".lock";

    // A refusal is one of two things: the directory is in use, or an Error because locking itself
    // failed. The tests tell them apart with std::get_if.
    std::expected<OutputDirectoryLock, OutputDirectoryLock::Refusal> acquire() const {
        return OutputDirectoryLock::acquire(directory.path(), "oru-quota-widget");
    }
};

TEST_F(OutputDirectoryLocks, OneHolderAtATimeNamedInTheRefusal) {
    {
        // The inner block ends this holder's life, which releases the lock before the acquisition
        // further down.
        auto held = acquire();
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(readFile(lockFile), std::to_string(::getpid()) + "\n");
        EXPECT_EQ(permissionsOf(lockFile), 0600U);

        // Another open of the file is another holder, even in this process.
        auto refused = acquire();
        ASSERT_FALSE(refused.has_value());
        const auto* inUse = std::get_if<OutputDirectoryInUse>(&refused.error());
        ASSERT_NE(inUse, nullptr);
        EXPECT_EQ(inUse->directory, directory.path());
        EXPECT_EQ(inUse->holder, ::getpid());
        EXPECT_EQ(readFile(lockFile), std::to_string(::getpid()) + "\n") << "the refused wrote";
    }
    // The holder gone, the directory is free, its file left in place.
    EXPECT_TRUE(acquire().has_value());
    // The file's existence therefore says nothing about whether the directory is taken; only the
    // lock does.
    EXPECT_TRUE(std::filesystem::exists(lockFile));
}

TEST_F(OutputDirectoryLocks, AKilledHoldersLockIsFree) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child holds the lock in pause until it is killed. It must leave through _exit: returning
    // would run the rest of the tests twice, and a normal exit path could clean up the parent's
    // temporary directory.
    if (child == 0) {
        const auto lock = acquire();
        if (lock) ::pause();
        ::_exit(1);
    }
    // Waits for the child's process number and not just for the file, which can exist before
    // anything is written to it.
    const bool held = oru::testing::eventually(std::chrono::seconds(20), [&] {
        return std::filesystem::exists(lockFile) &&
               readFile(lockFile) == std::to_string(child) + "\n";
    });
    // Not an ASSERT, which would return at once and leave the child paused and never reaped.
    EXPECT_TRUE(held);
    EXPECT_FALSE(acquire().has_value());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // SIGKILL lets no destructor run, so the file still names the dead child. The kernel drops the
    // lock with the process, and waitpid has made sure that the process is gone.
    auto taken = acquire();
    ASSERT_TRUE(taken.has_value());
    // An exact match: the child's number must be replaced, with no digits of it left over.
    EXPECT_EQ(readFile(lockFile), std::to_string(::getpid()) + "\n");
}

TEST_F(OutputDirectoryLocks, OnlyARegularFileIsLocked) {
    const auto target = directory / "target";
    // The link case points here, so a lock that followed links would write its process number over
    // this text.
    writeFile(target, "someone else's");
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a link", [&] { std::filesystem::create_symlink(target, lockFile); }},
        {"a folder", [&] { std::filesystem::create_directory(lockFile); }},
        {"a pipe", [&] { ::mkfifo(lockFile.c_str(), 0600); }},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Clears what the previous case made. A link is removed itself, not followed, so the
        // target survives.
        std::filesystem::remove_all(lockFile);
        given.make();
        auto refused = acquire();
        ASSERT_FALSE(refused.has_value());
        // Must be an Error and not the in-use refusal, since nobody holds the directory.
        const auto* error = std::get_if<Error>(&refused.error());
        ASSERT_NE(error, nullptr);
        EXPECT_NE(error->description.find(lockFile.string()), std::string::npos)
            << error->description;
    }
    EXPECT_EQ(readFile(target), "someone else's");
}

TEST(OutputDirectoryInUseDescription, NamesTheHolderAndHowToStopIt) {
    const struct {
        // Without a holder the message names no process and offers no command.
        std::optional<pid_t> holder;
        // A known unit turns the advice from kill into systemctl, even though the process number
        // is known too.
        std::optional<std::string> unit;
        const char* expected;
    } cases[] = {
        {1234, std::nullopt,
         "another widget service (process 1234) already draws into \"/run/w\"; stop it with "
         "\"kill 1234\", or give this one another --output"},
        {1234, "oru-quota-widget.service",
         "another widget service (process 1234) already draws into \"/run/w\"; stop it with "
         "\"systemctl --user stop oru-quota-widget.service\", or give this one another --output"},
        {std::nullopt, std::nullopt,
         "another widget service already draws into \"/run/w\"; stop it first, or give this one "
         "another --output"},
    };
    for (const auto& given : cases) {
        EXPECT_EQ(describe(OutputDirectoryInUse{
                      .directory = "/run/w", .holder = given.holder, .userUnit = given.unit}),
                  given.expected);
    }
}

TEST(UserServiceUnit, OnlyTheProgramsOwnUnitsUnderTheUsersManager) {
    const std::string manager = "/user.slice/user-1000.slice/user@1000.service/app.slice/";
    const struct {
        // Lines have the form hierarchy:controllers:path, as in /proc/<pid>/cgroup; cgroup v2
        // writes its single line with the prefix 0::.
        std::string controlGroups;
        // The unit's name may go on after the program's with - or @, as in
        // oru-quota-widget-window.service, but not with a further letter:
        // oru-quota-widgetx.service is another program's.
        std::optional<std::string> unit;
    } cases[] = {
        {"0::" + manager + "oru-quota-widget.service\n", "oru-quota-widget.service"},
        {"0::" + manager + "oru-quota-widget-window.service\n", "oru-quota-widget-window.service"},
        {"0::" + manager + "oru-quota-widget@x.service", "oru-quota-widget@x.service"},
        // cgroup v1: systemd's named hierarchy among the controllers'.
        {"12:cpu,cpuacct:/\n1:name=systemd:" + manager + "oru-quota-widget.service\n",
         "oru-quota-widget.service"},
        {"12:cpu,cpuacct:" + manager + "oru-quota-widget.service\n", std::nullopt},
        // Started from a terminal: its scope, or the terminal's own service, is not to stop.
        {"0::" + manager + "app-org.gnome.Terminal.slice/vte-spawn-1.scope\n", std::nullopt},
        {"0::" + manager + "gnome-terminal-server.service\n", std::nullopt},
        {"0::" + manager + "oru-quota-widgetx.service\n", std::nullopt},
        {"0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt},
        // The system's unit of that name is not the user's to stop.
        {"0::/system.slice/oru-quota-widget.service\n", std::nullopt},
        {"0::/\n", std::nullopt},
        {"", std::nullopt},
        {"garbage", std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.controlGroups);
        EXPECT_EQ(userServiceUnit(given.controlGroups, "oru-quota-widget"), given.unit);
    }
}

TEST(AsksForWindows, OnlyAnArgumentOfItsOwnAfterTheProgramsName) {
    using namespace std::string_literals;
    const struct {
        // Arguments are each ended by a NUL, as in /proc/<pid>/cmdline. The s suffix keeps the
        // whole literal; built from a plain char pointer, the string would stop at the first NUL.
        std::string commandLine;
        bool windows;
    } cases[] = {
        {"/usr/bin/oru-quota-widget\0--window\0--output\0/run/d\0"s, true},
        {"oru-quota-widget\0--output\0/run/d\0--window\0"s, true},
        {"/usr/bin/oru-quota-widget\0--output\0/run/d\0"s, false},
        {"--window\0--output\0d\0"s, false},                     // the program's own name
        {"oru-quota-widget\0--windows\0"s, false},               // another word
        {"oru-quota-widget\0--output\0--\0--window\0"s, false},  // past the options' end
        {"oru-quota-widget\0--window"s, true},                   // no NUL at the end
        {""s, false},
    };
    for (const auto& given : cases) {
        // Printed in escaped form, so the NULs between arguments show in a failure message.
        SCOPED_TRACE(::testing::PrintToString(given.commandLine));
        EXPECT_EQ(asksForWindows(given.commandLine), given.windows);
    }
}

}  // namespace
}  // namespace oru::service
