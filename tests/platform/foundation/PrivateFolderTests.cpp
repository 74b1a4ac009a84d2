/*
 * Checks that checkPrivateFolder() accepts only a real folder that belongs to the user and that
 * nobody else may write to. The first test varies the permission bits of the user's own folder;
 * the second plants other things at the same path and compares the whole refusal. Each case starts
 * from an empty path inside a temporary directory. Cases that need a second user run only as root.
 */
#include "platform/foundation/PrivateFolder.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace oru::platform {
namespace {

using Reason = FolderRefusal::Reason;
using std::filesystem::file_type;

// A user id other than this process's, for things "planted" by somebody else.
constexpr uid_t anotherUser = 65534;

// Gives each test a temporary directory with two paths in it, neither of which exists until a test
// creates it.
class PrivateFolder : public ::testing::Test {
protected:
    // Has to stay declared before the two paths: members are initialised in this order, and both
    // are built from it.
    oru::testing::TemporaryDirectory directory;
    std::filesystem::path folder = directory / "folder";
    std::filesystem::path elsewhere = directory / "elsewhere";

    // A failed assertion in here returns from this helper only, so the calling test runs on with
    // the failure recorded.
    void makeFolder(const std::filesystem::path& path, mode_t mode) {
        std::filesystem::create_directory(path);
        // chmod, not the mode of mkdir(), which the file-creation mask would cut down.
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    }
};

TEST_F(PrivateFolder, OnlyTheOwnerMayWriteToIt) {
    // Only the write bits of group and others decide. 0755 lets others read and passes, 0500
    // passes though even the owner may not write, and 0720 fails for the group's write bit alone.
    const struct {
        mode_t mode;
        bool isPrivate;
    } cases[] =
        {
            {0700, true},  {0500, true},  {0750, true},   {0755, true},
            {01755, true}, {0770, false}, {0720, false},  {0707, false},
            {0702, false}, {0777, false}, {01777, false},  // the sticky bit does not keep others from making new names
        };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << std::oct << given.mode);
        makeFolder(folder, given.mode);
        const auto checked = checkPrivateFolder(folder);
        EXPECT_EQ(checked.has_value(), given.isPrivate);
        if (!checked) {
            EXPECT_EQ(checked.error(), (FolderRefusal{.reason = Reason::writableByOthers,
                                                      .found = file_type::directory,
                                                      .owner = ::geteuid()}));
        }
        // The next mode then gets a newly created folder instead of the one just checked.
        std::filesystem::remove(folder);
    }
}

TEST_F(PrivateFolder, IsTheUsersOwnFolderItself) {
    const uid_t user = ::geteuid();
    const struct {
        const char* name;
        bool needsAnotherUser;
        std::function<void()> plant;
        // Compared as a whole, so fields that a case doesn't name must keep their defaults.
        FolderRefusal refusal;
    } cases[] = {
        {"nothing there", false, [] {},
         FolderRefusal{.reason = Reason::inaccessible, .error = ENOENT}},
        {"a file", false, [&] { oru::testing::writeFile(folder, "not a folder"); },
         FolderRefusal{.reason = Reason::notAFolder, .found = file_type::regular, .owner = user}},
        {"a link of the user's to a private folder", false,
         [&] {
             makeFolder(elsewhere, 0700);
             std::filesystem::create_directory_symlink(elsewhere, folder);
         },
         FolderRefusal{.reason = Reason::link, .found = file_type::symlink, .owner = user}},
        {"another user's folder", true,
         [&] {
             makeFolder(folder, 0700);
             ASSERT_EQ(::chown(folder.c_str(), anotherUser, anotherUser), 0);
         },
         FolderRefusal{
             .reason = Reason::anotherUsers, .found = file_type::directory, .owner = anotherUser}},
        {"another user's folder that others may write to", true,
         [&] {
             // Two reasons apply to this folder, foreign owner and open mode; the refusal must
             // name the owner.
             makeFolder(folder, 0777);
             ASSERT_EQ(::chown(folder.c_str(), anotherUser, anotherUser), 0);
         },
         FolderRefusal{
             .reason = Reason::anotherUsers, .found = file_type::directory, .owner = anotherUser}},
        {"another user's link to a private folder", true,
         [&] {
             makeFolder(elsewhere, 0700);
             std::filesystem::create_directory_symlink(elsewhere, folder);
             // lchown() changes the link itself, where chown() would follow it and give away the
             // folder behind it.
             ASSERT_EQ(::lchown(folder.c_str(), anotherUser, anotherUser), 0);
         },
         FolderRefusal{
             .reason = Reason::anotherUsers, .found = file_type::symlink, .owner = anotherUser}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Has to come before the clean-up below. Without root, the last case to run is then the
        // user's own link, and its target is still there for the check after the loop.
        if (given.needsAnotherUser && ::geteuid() != 0) continue;  // only root can give away files
        std::filesystem::remove_all(folder);
        // Removing a link leaves its target, so the target needs a removal of its own.
        std::filesystem::remove_all(elsewhere);
        given.plant();
        EXPECT_EQ(checkPrivateFolder(folder), std::unexpected(given.refusal));
    }
    // The folder the link leads to is private: only the link was refused.
    EXPECT_TRUE(checkPrivateFolder(elsewhere).has_value());
}

}  // namespace
}  // namespace oru::platform
