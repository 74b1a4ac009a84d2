/*
 * Tests the datagram sockets that carry reload requests from a sender to the processes listening
 * for them. Listeners bind a socket file in a folder below a temporary runtime directory, and the
 * sending side is given nothing but that folder. The tests therefore arrange its entries, owner
 * and mode, send a request, and check what `receive` returns and which files remain. A long
 * timeout is given where a request is expected and a short one where none should come, because the
 * latter is waited out in full.
 */
#include "platform/reload/WidgetCenter.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <set>

namespace oru::platform {
namespace {

using namespace std::chrono_literals;
using oru::testing::permissionsOf;

// The listeners a test binds are its local variables, so they are destroyed before `runtime`,
// while their folder still exists.
class ReloadRequests : public ::testing::Test {
protected:
    oru::testing::TemporaryDirectory runtime;
    // Just a path: nothing is created on disk here. `bind` makes the folder, and a test that reads
    // `entries()` without binding has to create it first. `runtime` must stay declared above,
    // since this initializer reads it.
    std::filesystem::path folder =
        *reloadSocketFolder(UserDirectories{.runtimeDir = runtime.path()}, "TEAM.org.example");

    // A set, because a directory is iterated in no particular order. Throws if the folder does not
    // exist.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

// A socket file that nobody listens on any more, as a killed listener leaves behind.
void leaveDeadSocket(const std::filesystem::path& path) {
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    // At most one byte less than the array is copied into zeroed memory, so the path stays
    // terminated; a longer path would be cut silently.
    path.native().copy(address.sun_path, sizeof(address.sun_path) - 1);
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    // `bind` creates the file and `close` does not unlink it, which is what leaves the socket
    // dead. A failed assertion here returns from this helper alone; the calling test goes on.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST_F(ReloadRequests, SocketsLiveInAFolderOfTheGroupFolderOfTheRuntimeDirectory) {
    EXPECT_EQ(folder, runtime / "TEAM.org.example" / "reload");
    EXPECT_EQ(reloadSocketFolder(UserDirectories{}, "TEAM.org.example"), std::nullopt);
    // As a group name, ".." would lead out of the runtime directory.
    EXPECT_EQ(reloadSocketFolder(UserDirectories{.runtimeDir = runtime.path()}, ".."),
              std::nullopt);
}

TEST_F(ReloadRequests, EveryListenerReceivesTheKindsSent) {
    auto first = ReloadRequestListener::bind(folder);
    ASSERT_TRUE(first.has_value()) << first.error().description;
    auto second = ReloadRequestListener::bind(folder);
    ASSERT_TRUE(second.has_value()) << second.error().description;
    // Nothing made these folders before the first `bind`, so both levels get their mode from it.
    EXPECT_EQ(permissionsOf(folder), 0700U);
    EXPECT_EQ(permissionsOf(folder.parent_path()), 0700U);
    // Both listeners belong to one process, so the process number at the start of the name cannot
    // be all that tells them apart.
    EXPECT_NE(first->path(), second->path());
    EXPECT_EQ(entries(), (std::set<std::string>{first->path().filename().string(),
                                                second->path().filename().string()}));
    EXPECT_TRUE(first->path().filename().string().starts_with(std::to_string(::getpid()) + "-"));

    SocketWidgetCenter center(folder);
    // The two kinds differ in case alone: they must arrive unchanged, as two requests, in the
    // order sent.
    center.reloadTimelines("OruQuota");
    center.reloadTimelines("oruquota");
    for (const auto* listener : {&*first, &*second}) {
        EXPECT_EQ(listener->receive(1s), "OruQuota");
        EXPECT_EQ(listener->receive(1s), "oruquota");
        EXPECT_EQ(listener->receive(10ms), std::nullopt);
    }
}

// The request to show the windows again goes to one process's sockets alone.
TEST_F(ReloadRequests, AWindowsRequestReachesOnlyTheNamedProcess) {
    auto ours = ReloadRequestListener::bind(folder);
    ASSERT_TRUE(ours.has_value()) << ours.error().description;
    // Another process's socket, which a request for this process must pass by.
    const std::filesystem::path others = folder / "1-00000000.socket";
    sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
    others.native().copy(address.sun_path, sizeof(address.sun_path) - 1);
    // Non-blocking, so that the `recv` below returns -1 at once when nothing has come instead of
    // hanging the test.
    const int other = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    EXPECT_TRUE(requestShowWindows(folder, ::getpid()));
    EXPECT_EQ(ours->receive(1s), std::string(showWindowsRequest));
    char received[64];
    EXPECT_EQ(::recv(other, received, sizeof(received), 0), -1) << "the other process was asked";
    EXPECT_FALSE(requestShowWindows(folder, 2)) << "no socket of process 2 is there";
    EXPECT_FALSE(requestShowWindows(std::nullopt, ::getpid()));
    ::close(other);
}

TEST_F(ReloadRequests, SendingWithoutAListenerOrLocationIsSilent) {
    SocketWidgetCenter(folder).reloadTimelines("OruQuota");
    SocketWidgetCenter(std::nullopt).reloadTimelines("OruQuota");
    // The 200 characters alone exceed `sun_path`, 108 bytes on Linux, so no socket address can
    // hold this path.
    SocketWidgetCenter(runtime / std::string(200, 'x') / "reload").reloadTimelines("OruQuota");
    // Sending must not create the folders; that is left to `bind`.
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path()));

    std::filesystem::create_directories(folder);
    // Set explicitly because `create_directories` follows the umask: under 002 the folders would
    // be 0775, and the sender would pass them over for being writable by the group, not for being
    // empty.
    std::filesystem::permissions(folder.parent_path(), std::filesystem::perms::owner_all);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    SocketWidgetCenter(folder).reloadTimelines("OruQuota");
    EXPECT_TRUE(entries().empty());
}

TEST_F(ReloadRequests, DeadSocketsAreRemovedAndEverythingElseLeftAlone) {
    auto live = ReloadRequestListener::bind(folder);
    ASSERT_TRUE(live.has_value()) << live.error().description;
    // A listener that reads nothing: its queue fills up, and it stays.
    auto busy = ReloadRequestListener::bind(folder);
    ASSERT_TRUE(busy.has_value()) << busy.error().description;
    leaveDeadSocket(folder / "1-00000000.socket");
    leaveDeadSocket(folder / "2-00000000.socket");
    // Dead like the two above, but kept for its name. The entries after it have a listener's name
    // but are not sockets themselves.
    leaveDeadSocket(folder / "dead-but-not-a-listeners-name");
    oru::testing::writeFile(folder / "3-00000000.socket", "a file");
    ASSERT_EQ(::mkfifo((folder / "4-00000000.socket").c_str(), 0600), 0);
    std::filesystem::create_directory(folder / "5-00000000.socket");
    // Were the link followed, `live` would get each request twice, and one read a round would
    // leave some queued for the check after the loop.
    std::filesystem::create_symlink(live->path(), folder / "6-00000000.socket");

    const SocketWidgetCenter center(folder);
    // Many more requests than a datagram queue holds; none of them waits for the busy one.
    constexpr int requests = 100;
    for (int request = 0; request < requests; ++request) {
        center.reloadTimelines("OruQuota");
        // Reading in every round keeps this queue from filling, unlike that of `busy`, whose full
        // queue must not be mistaken for a dead socket.
        EXPECT_EQ(live->receive(1s), "OruQuota") << "request " << request;
    }
    EXPECT_EQ(live->receive(10ms), std::nullopt) << "the link was followed";
    EXPECT_EQ(busy->receive(1s), "OruQuota");

    // Gone are just the two entries that were sockets, had a listener's name and had nobody
    // listening.
    EXPECT_EQ(entries(), (std::set<std::string>{
                             live->path().filename().string(),
                             busy->path().filename().string(),
                             "dead-but-not-a-listeners-name",
                             "3-00000000.socket",
                             "4-00000000.socket",
                             "5-00000000.socket",
                             "6-00000000.socket",
                         }));
    EXPECT_EQ(oru::testing::readFile(folder / "3-00000000.socket"), "a file");
}

TEST_F(ReloadRequests, ListenerRemovesOnlyItsOwnSocket) {
    std::filesystem::path replacedPath;
    {
        auto first = ReloadRequestListener::bind(folder);
        ASSERT_TRUE(first.has_value());
        auto second = ReloadRequestListener::bind(folder);
        ASSERT_TRUE(second.has_value());
        // Copied before the move, after which `first->path()` names the second socket.
        const std::filesystem::path firstPath = first->path();
        *first = std::move(*second);
        // The assignment gives up the target's old socket and takes over the other's file, which
        // must outlast it.
        EXPECT_FALSE(std::filesystem::exists(firstPath));
        EXPECT_TRUE(std::filesystem::exists(first->path()));

        // Its file replaced by another: that file is not the listener's to remove.
        auto third = ReloadRequestListener::bind(folder);
        ASSERT_TRUE(third.has_value());
        replacedPath = third->path();
        std::filesystem::remove(replacedPath);
        oru::testing::writeFile(replacedPath, "another file");
    }
    // Leaving the scope ran the destructors: the socket taken over by `first` is gone, while the
    // file put in place of the third one's socket stays.
    EXPECT_EQ(entries(), std::set<std::string>{replacedPath.filename().string()});
}

TEST_F(ReloadRequests, OnlyFoldersNobodyElseCanWriteAreUsed) {
    // Whoever can write to the sockets' folder, or to the folder that holds it, can replace a
    // socket and take the requests; the sticky bit does not stop them while no service listens.
    const struct {
        // `used` holds where neither group nor others have the write bit, that is `mode & 022` is
        // 0: so for 0750, but 0770 leaves 020 and 0702 leaves 02.
        mode_t mode;
        bool used;
    } modes[] = {
        {0700, true},  {0750, true},   {0755, true},  {0770, false},
        {0777, false}, {01777, false}, {0702, false},
    };
    for (const std::filesystem::path& opened : {folder.parent_path(), folder}) {
        for (const auto& given : modes) {
            // The trace shows the mode in decimal: 0770 reads 504.
            SCOPED_TRACE(opened.string() + " " + std::to_string(given.mode));
            std::filesystem::create_directories(folder);
            // `chmod` sets the bits exactly; a mode given at creation would be reduced by the
            // umask.
            const int madeOpen = ::chmod(opened.c_str(), given.mode);
            EXPECT_EQ(madeOpen, 0);
            if (madeOpen != 0) continue;
            auto listener = ReloadRequestListener::bind(folder);
            EXPECT_EQ(listener.has_value(), given.used);
            // A refused `bind` must leave no socket behind. The count of 1 also shows that
            // listeners of earlier rounds removed theirs.
            EXPECT_EQ(entries().size(), given.used ? 1U : 0U);
            EXPECT_EQ(permissionsOf(opened), given.mode) << "the folder was changed";
            if (!listener) {
                // The quoted path tells which of the two levels was refused.
                EXPECT_NE(listener.error().description.find("others can write to: \"" +
                                                            opened.string() + "\""),
                          std::string::npos)
                    << listener.error().description;
            }

            // The sending side, given a listener bound before the folder was opened up.
            const int madePrivate = ::chmod(opened.c_str(), 0700);
            EXPECT_EQ(madePrivate, 0);
            if (madePrivate != 0) continue;
            auto bound = ReloadRequestListener::bind(folder);
            EXPECT_TRUE(bound.has_value());
            if (!bound) continue;
            const int madeOpenAgain = ::chmod(opened.c_str(), given.mode);
            EXPECT_EQ(madeOpenAgain, 0);
            if (madeOpenAgain != 0) continue;
            SocketWidgetCenter(folder).reloadTimelines("OruQuota");
            EXPECT_EQ(bound->receive(given.used ? 1000ms : 100ms).has_value(), given.used);
            ::chmod(opened.c_str(), 0700);
        }
    }
}

TEST_F(ReloadRequests, OnlyFoldersOfThisUsersAreUsed) {
    // The sockets' folder a link to a private folder of the user's, or another user's folder.
    const auto elsewhere = runtime / "elsewhere";
    const struct {
        const char* name;
        std::function<bool()> make;  // false: the case cannot be made here
    } cases[] = {
        {"a link",
         [&] {
             // The target is private and the user's own, so the link itself is the one reason left
             // to refuse.
             std::filesystem::create_directories(elsewhere);
             ::chmod(elsewhere.c_str(), 0700);
             std::filesystem::create_symlink(elsewhere, folder);
             return true;
         }},
        {"another user's folder",
         [&] {
             std::filesystem::create_directories(folder);
             return ::chown(folder.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Removed separately, since `remove_all` on a link deletes the link and not its target.
        // Both cases need `folder` to be absent when they start.
        std::filesystem::remove_all(elsewhere);
        std::filesystem::remove_all(folder.parent_path());
        std::filesystem::create_directories(folder.parent_path());
        ::chmod(folder.parent_path().c_str(), 0700);
        if (!given.make()) continue;  // another user's folder needs root
        auto listener = ReloadRequestListener::bind(folder);
        ASSERT_FALSE(listener.has_value());
        EXPECT_NE(listener.error().description.find("not owned by this user"), std::string::npos)
            << listener.error().description;
    }
    // The sending side: a live listener's socket in the linked folder is not sent to.
    std::filesystem::remove_all(folder.parent_path());
    std::filesystem::create_directories(folder.parent_path());
    ::chmod(folder.parent_path().c_str(), 0700);
    // The loop's last round removed `elsewhere`, so `bind` creates it anew. It is bound by its
    // real path, as binding through the link would be refused.
    auto listener = ReloadRequestListener::bind(elsewhere);
    ASSERT_TRUE(listener.has_value());
    std::filesystem::create_symlink(elsewhere, folder);
    SocketWidgetCenter(folder).reloadTimelines("OruQuota");
    EXPECT_EQ(listener->receive(100ms), std::nullopt);
}

TEST_F(ReloadRequests, RequestsFromAnotherUserAreDropped) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to send as another user";
    auto listener = ReloadRequestListener::bind(folder);
    ASSERT_TRUE(listener.has_value());
    // Let the other user reach the socket at all, so only the credential check stands.
    ::chmod(runtime.path().c_str(), 0755);
    ::chmod(folder.parent_path().c_str(), 0755);
    ::chmod(folder.c_str(), 0755);
    ::chmod(listener->path().c_str(), 0777);

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child has to end with `_exit`: returning would run the rest of the tests a second time
    // and destroy its copy of the listener, whose destructor removes the socket file.
    if (child == 0) {
        // The group goes first, because after `setuid` the process may no longer change it.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
        // Sent directly: the widget center itself sends into no folder of another user's.
        sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
        listener->path().native().copy(address.sun_path, sizeof(address.sun_path) - 1);
        const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
        const ssize_t sent =
            ::sendto(fd, "OruQuota", 8, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::_exit(sent == 8 ? 0 : 3);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Shows that the kernel accepted the datagram; otherwise the silence checked next could just
    // mean that the send failed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(listener->receive(200ms), std::nullopt);

    // The folders are now 0755, which others cannot write to, so the sender still uses them. The
    // request arriving shows that a dropped one does not stop the listener.
    SocketWidgetCenter(folder).reloadTimelines("OruQuota");
    EXPECT_EQ(listener->receive(1s), "OruQuota");
}

}  // namespace
}  // namespace oru::platform
