/*
 * Checks how requests to reload a widget travel from SocketWidgetCenter to ReloadRequestListener
 * through a socket file below the user's runtime directory. The listener has to be bound before a
 * request is sent, since a request without a listener is silently dropped. Each test has a
 * temporary runtime directory of its own.
 */
#include "platform/widgetkit/WidgetCenter.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
using oru::testing::permissionsOf;

class ReloadRequests : public ::testing::Test {
protected:
    // Must stay declared before socketPath, whose initializer uses it.
    oru::testing::TemporaryDirectory runtime;
    std::filesystem::path socketPath =
        *reloadSocketPath(UserDirectories{.runtimeDir = runtime.path()}, "TEAM.org.example");
};

TEST_F(ReloadRequests, SocketLivesInTheGroupFolderOfTheRuntimeDirectory) {
    EXPECT_EQ(socketPath, runtime / "TEAM.org.example" / "widget-reload.socket");
    EXPECT_EQ(reloadSocketPath(UserDirectories{}, "TEAM.org.example"), std::nullopt);
    // As a folder name, ".." would lead out of the runtime directory.
    EXPECT_EQ(reloadSocketPath(UserDirectories{.runtimeDir = runtime.path()}, ".."), std::nullopt);
}

TEST_F(ReloadRequests, ListenerReceivesTheKindsSent) {
    auto listener = ReloadRequestListener::bind(socketPath);
    ASSERT_TRUE(listener.has_value()) << listener.error().description;
    EXPECT_EQ(permissionsOf(socketPath.parent_path()), 0700U);

    SocketWidgetCenter center(socketPath);
    center.reloadTimelines("OruQuota");
    // The same name in other letter case arrives as sent, as a request of its own.
    center.reloadTimelines("oruquota");
    EXPECT_EQ(listener->receive(1s), "OruQuota");
    EXPECT_EQ(listener->receive(1s), "oruquota");
    EXPECT_EQ(listener->receive(10ms), std::nullopt);
}

TEST_F(ReloadRequests, SendingWithoutAListenerOrLocationIsSilent) {
    SocketWidgetCenter(socketPath).reloadTimelines("OruQuota");
    SocketWidgetCenter(std::nullopt).reloadTimelines("OruQuota");
    // A name of 200 characters does not fit into a Unix socket address, which holds about a
    // hundred.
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
        // The assignment discards the socket `first` had bound, but the file now belongs to the
        // one it took over and has to stay.
        EXPECT_TRUE(std::filesystem::exists(socketPath));
    }
    EXPECT_FALSE(std::filesystem::exists(socketPath));
}

TEST_F(ReloadRequests, ListenerLeavesAnyOtherFileAtItsName) {
    oru::testing::writeFile(socketPath, "not a socket");
    EXPECT_FALSE(ReloadRequestListener::bind(socketPath).has_value());
    EXPECT_EQ(oru::testing::readFile(socketPath), "not a socket");
}

TEST_F(ReloadRequests, RequestsFromAnotherUserAreDropped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    auto listener = ReloadRequestListener::bind(socketPath);
    ASSERT_TRUE(listener.has_value());
    // Let the other user reach the socket at all, so only the credential check stands.
    ::chmod(runtime.path().c_str(), 0755);
    ::chmod(socketPath.parent_path().c_str(), 0755);
    ::chmod(socketPath.c_str(), 0777);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user is changed, the process may no longer change its
        // group.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        SocketWidgetCenter(socketPath).reloadTimelines("OruQuota");
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(listener->receive(200ms), std::nullopt);

    // The same listener still accepts its own user's request, so the silence before was due to the
    // sender.
    SocketWidgetCenter(socketPath).reloadTimelines("OruQuota");
    EXPECT_EQ(listener->receive(1s), "OruQuota");
}

}  // namespace
}  // namespace platform
