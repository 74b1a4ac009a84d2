/*
 * Exercises both ends of the Unix socket that carries widget reload requests. A listener binds a
 * path and hands out the widget kinds it receives one at a time, while a widget center given the
 * same path sends them and reports nothing back. The tests share one path inside a temporary
 * runtime directory and check who may own, replace or write to what lies there. A listener has to
 * be bound before a request is sent, as a request without one is lost.
 */
#include "platform/widgetkit/WidgetCenter.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace oru::platform {
namespace {

using namespace std::chrono_literals;
using oru::testing::permissionsOf;

// Each test gets its own runtime directory, so no socket left by one test is seen by another.
class ReloadRequests : public ::testing::Test {
protected:
    // Declared before the path, which is worked out from it during construction.
    oru::testing::TemporaryDirectory runtime;
    std::filesystem::path socketPath =
        *reloadSocketPath(UserDirectories{.runtimeDir = runtime.path()}, "TEAM.org.example");
};

TEST_F(ReloadRequests, SocketLivesInTheGroupFolderOfTheRuntimeDirectory) {
    EXPECT_EQ(socketPath, runtime / "TEAM.org.example" / "widget-reload.socket");
    EXPECT_EQ(reloadSocketPath(UserDirectories{}, "TEAM.org.example"), std::nullopt);
    // As a folder name ".." would lead out of the runtime directory, so it yields no path at all.
    EXPECT_EQ(reloadSocketPath(UserDirectories{.runtimeDir = runtime.path()}, ".."), std::nullopt);
}

TEST_F(ReloadRequests, ListenerReceivesTheKindsSent) {
    auto listener = ReloadRequestListener::bind(socketPath);
    ASSERT_TRUE(listener.has_value()) << listener.error().description;
    // Nothing made this folder before, so the mode is the one bind gave it.
    EXPECT_EQ(permissionsOf(socketPath.parent_path()), 0700U);

    SocketWidgetCenter center(socketPath);
    center.reloadTimelines("OruQuota");
    // Differs from the first kind only in case; both must arrive as written and in the order sent.
    center.reloadTimelines("oruquota");
    EXPECT_EQ(listener->receive(1s), "OruQuota");
    EXPECT_EQ(listener->receive(1s), "oruquota");
    EXPECT_EQ(listener->receive(10ms), std::nullopt);
}

TEST_F(ReloadRequests, SendingWithoutAListenerOrLocationIsSilent) {
    SocketWidgetCenter(socketPath).reloadTimelines("OruQuota");
    SocketWidgetCenter(std::nullopt).reloadTimelines("OruQuota");
    // A socket address holds about a hundred bytes of path, so this name cannot fit in one; the
    // call must still return quietly.
    SocketWidgetCenter(runtime / std::string(200, 'x')).reloadTimelines("OruQuota");
    EXPECT_FALSE(std::filesystem::exists(socketPath));
}

TEST_F(ReloadRequests, ListenerRemovesItsSocketAndReplacesAStaleOne) {
    {
        auto first = ReloadRequestListener::bind(socketPath);
        ASSERT_TRUE(first.has_value());
        // A second listener takes over the name, as after a crash that left the socket behind.
        auto second = ReloadRequestListener::bind(socketPath);
        ASSERT_TRUE(second.has_value());
        SocketWidgetCenter(socketPath).reloadTimelines("OruQuota");
        EXPECT_EQ(second->receive(1s), "OruQuota");
        *first = std::move(*second);
        // The assignment gives up the first listener's own socket, which had the same path. The
        // file there now belongs to the listener moved in and has to survive.
        EXPECT_TRUE(std::filesystem::exists(socketPath));
    }
    EXPECT_FALSE(std::filesystem::exists(socketPath));
}

TEST_F(ReloadRequests, ListenerLeavesAnyOtherFileAtItsName) {
    oru::testing::writeFile(socketPath, "not a socket");
    EXPECT_FALSE(ReloadRequestListener::bind(socketPath).has_value());
    // Only a socket may be replaced at this name; a regular file makes bind fail and keeps its
    // contents.
    EXPECT_EQ(oru::testing::readFile(socketPath), "not a socket");
}

TEST_F(ReloadRequests, OnlyAFolderNobodyElseCanWriteIsUsed) {
    // Whoever can write to the socket's folder can replace the socket and take the requests;
    // the sticky bit does not stop them while no service listens.
    const auto folder = socketPath.parent_path();
    // Read access for others is accepted, as in 0750 and 0755. A write bit for the group (0770) or
    // for others (0702) is enough to refuse the folder.
    const struct {
        mode_t mode;
        bool used;
    } cases[] = {
        {0700, true},  {0750, true},   {0755, true},  {0770, false},
        {0777, false}, {01777, false}, {0702, false},
    };
    for (const auto& given : cases) {
        // The trace shows the mode in decimal: 0770 appears as 504.
        SCOPED_TRACE(std::to_string(given.mode));
        std::filesystem::create_directories(folder);
        // The mode is set explicitly because the umask can take bits away from a newly created
        // directory.
        const int madeOpen = ::chmod(folder.c_str(), given.mode);
        EXPECT_EQ(madeOpen, 0);
        // Goes on to the next mode instead of ending the test, so one failure does not hide the
        // others.
        if (madeOpen != 0) continue;
        auto listener = ReloadRequestListener::bind(socketPath);
        EXPECT_EQ(listener.has_value(), given.used);
        EXPECT_EQ(std::filesystem::exists(socketPath), given.used);
        EXPECT_EQ(permissionsOf(folder), given.mode) << "the folder was changed";
        if (!listener) {
            EXPECT_NE(listener.error().description.find("others can write"), std::string::npos)
                << listener.error().description;
        }

        // The sending side, given a listener bound before the folder was opened up.
        const int madePrivate = ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(madePrivate, 0);
        if (madePrivate != 0) continue;
        // In the accepted cases the listener from above is still alive, so this bind takes the
        // name over from it.
        auto bound = ReloadRequestListener::bind(socketPath);
        EXPECT_TRUE(bound.has_value());
        if (!bound) continue;
        const int madeOpenAgain = ::chmod(folder.c_str(), given.mode);
        EXPECT_EQ(madeOpenAgain, 0);
        if (madeOpenAgain != 0) continue;
        SocketWidgetCenter(socketPath).reloadTimelines("OruQuota");
        // An accepted request gets up to a second to arrive; a refused one costs the full wait,
        // which is therefore kept short.
        EXPECT_EQ(bound->receive(given.used ? 1000ms : 100ms).has_value(), given.used);
    }
}

TEST_F(ReloadRequests, RequestsFromAnotherUserAreDropped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    auto listener = ReloadRequestListener::bind(socketPath);
    ASSERT_TRUE(listener.has_value());
    // Let the other user reach the socket at all, so only the credential check stands.
    ::chmod(runtime.path().c_str(), 0755);
    ::chmod(socketPath.parent_path().c_str(), 0755);
    ::chmod(socketPath.c_str(), 0777);

    // The child leaves through _exit in every branch, so it never runs the fixture's destructors
    // or the rest of the test run.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is no longer root, the process may not change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        // Sent directly: the widget center itself sends into no folder of another user's.
        sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
        // Copies at most one byte less than the array holds, so the zero at its end stays.
        socketPath.native().copy(address.sun_path, sizeof(address.sun_path) - 1);
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        const ssize_t sent =
            ::sendto(fd, "OruQuota", 8, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::_exit(sent == 8 ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Exit status 0 means all 8 bytes were sent, so the empty receive below is the listener's
    // doing and not a failed send.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(listener->receive(200ms), std::nullopt);

    // A dropped request must not stop the listener from taking the next one from its own user.
    SocketWidgetCenter(socketPath).reloadTimelines("OruQuota");
    EXPECT_EQ(listener->receive(1s), "OruQuota");
}

}  // namespace
}  // namespace oru::platform
