/*
 * Runs DefaultFileManager and replaceFile on real files below a temporary directory, which doubles
 * as the user's data home. The tests check where directories and files end up, their permission
 * bits, the error domain and code of failures, and what an atomic write leaves behind. Two things
 * outside the fixture affect them: the process-wide file mode mask, which some tests change for a
 * while, and the effective user, since root passes permission checks and only root can hand files
 * to another user.
 */
#include "platform/foundation/DefaultFileManager.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace oru::platform {
namespace {

using oru::testing::permissionsOf;
using oru::testing::readFile;
using oru::testing::writeFile;

class DefaultFileManagerTest : public ::testing::Test {
protected:
    oru::testing::TemporaryDirectory directory;
    // Built from the directory's path, so it must stay declared below the directory: members are
    // initialised in the order of their declaration.
    DefaultFileManager files{UserDirectories{.dataHome = directory.path()}};

    // Lists the top level only, names with a leading dot included, so a temporary file left by a
    // write shows up in the comparison.
    [[nodiscard]] std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory iterator gives entries in no specified order, so they are sorted to compare
        // with a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Sets the process's file-creation mask for one test.
class Umask {
public:
    // umask() sets the new mask and returns the old one in a single call; there is no separate
    // query. The destructor puts the old one back, also when a failed assertion leaves the test
    // early.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    // A copy would restore the mask a second time, possibly over one set since.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

// A user id other than this process's, for folders "planted" by somebody else.
constexpr uid_t anotherUser = 65534;

TEST_F(DefaultFileManagerTest, ContainerIsTheGroupDirectoryInsideTheDataHome) {
    EXPECT_EQ(files.containerURL("TEAM.org.example"), directory / "TEAM.org.example");
    // None of these is a plain folder name: "" and "." would mean the data home itself, ".." and
    // "../escape" lead out of it, and "a/b" lies a level deeper.
    for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(::testing::Message() << '"' << name << '"');
        auto container = files.containerURL(name);
        EXPECT_FALSE(container.has_value());
        if (container) continue;
        EXPECT_EQ(container.error().code, FileError::fileWriteNoPermission);
    }
    // With directories left at their defaults, even a valid group name gives no container.
    DefaultFileManager homeless{UserDirectories{}};
    EXPECT_FALSE(homeless.containerURL("TEAM.org.example").has_value());
}

TEST_F(DefaultFileManagerTest, ContainerMustBeTheUsersOwnFolder) {
    const std::filesystem::path container = directory / "TEAM.org.example";
    const std::filesystem::path elsewhere = directory / "elsewhere";
    // Each case plants something at the container's path. The refusal is a part of the expected
    // error description, which tells apart the reasons that share one error code.
    const struct {
        const char* name;
        bool needsAnotherUser;
        std::function<void()> plant;
        const char* refusal;  // none: accepted
    } cases[] = {
        {"a folder of the user's", false, [&] { std::filesystem::create_directory(container); },
         nullptr},
        {"group-writable", false,
         [&] {
             // The mode is set by a separate chmod because the mask applies to creation only:
             // under a mask of 022, a folder created with 0770 would end up as 0750 and the case
             // would test nothing.
             std::filesystem::create_directory(container);
             ::chmod(container.c_str(), 0770);
         },
         "other users may write the folder"},
        {"a link to a folder of the user's", false,
         [&] {
             std::filesystem::create_directory(elsewhere);
             std::filesystem::create_directory_symlink(elsewhere, container);
         },
         nullptr},
        {"writable by others", false,
         [&] {
             std::filesystem::create_directory(container);
             ::chmod(container.c_str(), 0777);
         },
         "other users may write the folder"},
        {"a link to a folder of the user's that others may write", false,
         [&] {
             // The folder behind the link is what counts here; the link itself belongs to the
             // user.
             std::filesystem::create_directory(elsewhere);
             ::chmod(elsewhere.c_str(), 0777);
             std::filesystem::create_directory_symlink(elsewhere, container);
         },
         "other users may write the folder"},
        {"another user's folder", true,
         [&] {
             std::filesystem::create_directory(container);
             ASSERT_EQ(::chown(container.c_str(), anotherUser, anotherUser), 0);
         },
         "the folder belongs to user 65534"},
        {"a link to another user's folder", true,
         [&] {
             std::filesystem::create_directory(elsewhere);
             ASSERT_EQ(::chown(elsewhere.c_str(), anotherUser, anotherUser), 0);
             std::filesystem::create_directory_symlink(elsewhere, container);
         },
         "the folder it links to belongs to user 65534"},
        {"another user's link to a folder of the user's", true,
         [&] {
             std::filesystem::create_directory(elsewhere);
             std::filesystem::create_directory_symlink(elsewhere, container);
             // lchown changes the link itself. chown would follow it and give away the folder,
             // repeating the case before.
             ASSERT_EQ(::lchown(container.c_str(), anotherUser, anotherUser), 0);
         },
         "the link belongs to user 65534"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        if (given.needsAnotherUser && ::geteuid() != 0) continue;  // only root can give away files
        // The cases reuse both names, and creating a link over an existing one throws. Removing a
        // link leaves its target in place, so the other folder has to be removed separately.
        std::filesystem::remove_all(container);
        std::filesystem::remove_all(elsewhere);
        given.plant();
        auto found = files.containerURL("TEAM.org.example");
        if (given.refusal == nullptr) {
            // For an accepted link the path of the link comes back, not the folder it resolves to.
            EXPECT_EQ(found, container);
            continue;
        }
        EXPECT_FALSE(found.has_value());
        if (found) continue;
        EXPECT_EQ(found.error().domain, FileError::domain);
        EXPECT_EQ(found.error().code, FileError::fileWriteNoPermission);
        EXPECT_NE(found.error().description.find(given.refusal), std::string::npos)
            << found.error().description;
    }
}

TEST_F(DefaultFileManagerTest, CreatesMissingAncestorsAndAcceptsExistingDirectories) {
    const std::filesystem::path nested = directory / "a" / "b" / "c";
    ASSERT_TRUE(files.createDirectory(nested, true).has_value());
    EXPECT_TRUE(std::filesystem::is_directory(nested));
    EXPECT_TRUE(files.createDirectory(nested, true).has_value());
    // An existing directory is a success with either flag. The flag matters only when a parent is
    // missing, as with "x" below.
    EXPECT_TRUE(files.createDirectory(nested, false).has_value());

    EXPECT_FALSE(files.createDirectory(directory / "x" / "y", false).has_value());
}

TEST_F(DefaultFileManagerTest, CreatedDirectoriesAreTheOwnersWhateverTheMask) {
    // mkdir's mode alone cannot give 0700 under the last two masks: 0277 leaves 0500, in which an
    // ordinary user cannot create "b", and 0777 leaves nothing. The mode of "a" therefore has to
    // be right before "b" is made.
    for (mode_t mask : {00U, 022U, 0277U, 0777U}) {
        SCOPED_TRACE(mask);
        Umask masked(mask);
        // Removes the folders of the pass before, so that each mask applies to a new creation.
        std::filesystem::remove_all(directory / "a");
        const bool made = files.createDirectory(directory / "a" / "b", true).has_value();
        EXPECT_TRUE(made);
        if (!made) continue;
        EXPECT_EQ(permissionsOf(directory / "a"), 0700U);
        EXPECT_EQ(permissionsOf(directory / "a" / "b"), 0700U);
    }
}

TEST_F(DefaultFileManagerTest, CreatesDirectoriesWhereTheKernelResolvesThePath) {
    std::filesystem::create_directories(directory / "real" / "sub");
    // The link points two levels down, so for the kernel "link/.." is "real". Dropping "link/.."
    // from the text of the path would give the temporary directory instead.
    std::filesystem::create_directory_symlink(directory / "real" / "sub", directory / "link");
    // The first path resolves only once "missing" exists, as the kernel looks up each component
    // before it applies "..". The last one ends in a slash, which leaves an empty final component.
    const struct {
        std::filesystem::path given;
        std::filesystem::path resolved;
    } cases[] = {
        {directory / "missing" / ".." / "d", directory / "d"},
        {directory / "link" / ".." / "e", directory / "real" / "e"},
        {directory / "." / "f" / "", directory / "f"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.given);
        const bool made = files.createDirectory(given.given, true).has_value();
        EXPECT_TRUE(made);
        if (!made) continue;
        EXPECT_TRUE(std::filesystem::is_directory(given.resolved));
        // Writing through the path as given and reading through the resolved one shows that both
        // reach the same directory.
        EXPECT_TRUE(files.writeAtomically("x", given.given / "quota.json").has_value());
        EXPECT_EQ(readFile(given.resolved / "quota.json"), "x");
    }
}

TEST_F(DefaultFileManagerTest, FailedCreationsReportTheirCause) {
    writeFile(directory / "file", "x");
    std::filesystem::create_symlink(directory / "nowhere", directory / "dangling");
    // Mode 0 also denies searching the folder, so whatever is below it fails with EACCES. The last
    // line of the test restores the mode.
    std::filesystem::create_directory(directory / "closed");
    ::chmod((directory / "closed").c_str(), 0);
    std::filesystem::create_symlink(directory / "closed" / "sub", directory / "into-closed");
    // The expected codes name the real obstacle. mkdir alone would answer EEXIST for "file",
    // "dangling" and "into-closed", since something has each of those names; the codes here come
    // from what the name leads to: no directory, a missing target, a target that may not be
    // reached.
    const struct {
        std::filesystem::path path;
        int error;
        bool needsPermissionChecks;
    } cases[] = {
        {directory / "file" / "sub", ENOTDIR, false}, {directory / "file", ENOTDIR, false},
        {directory / "dangling", ENOENT, false},      {directory / "closed" / "sub", EACCES, true},
        {directory / "into-closed", EACCES, true},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.path);
        if (given.needsPermissionChecks && ::geteuid() == 0) continue;  // root passes them all
        auto made = files.createDirectory(given.path, true);
        // A failure here moves on to the next case instead of ending the test, so the chmod after
        // the loop is still reached.
        EXPECT_FALSE(made.has_value());
        if (made) continue;
        EXPECT_EQ(made.error().domain, posixErrorDomain);
        EXPECT_EQ(made.error().code, given.error) << made.error().description;
    }
    ::chmod((directory / "closed").c_str(), 0700);
}

TEST_F(DefaultFileManagerTest, ReadsWholeFilesUpToTheLimit) {
    writeFile(directory / "ten", "0123456789");
    // The limit is inclusive: ten bytes pass with a limit of 10 and fail with 9.
    EXPECT_EQ(files.contentsOfFile(directory / "ten", 10), "0123456789");

    auto tooLarge = files.contentsOfFile(directory / "ten", 9);
    ASSERT_FALSE(tooLarge.has_value());
    EXPECT_EQ(tooLarge.error().domain, FileError::domain);
    // Exceeding the limit is the file manager's own error, while a missing file below reports the
    // system's errno value.
    EXPECT_EQ(tooLarge.error().code, FileError::fileReadTooLarge);

    auto missing = files.contentsOfFile(directory / "missing", 10);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, ENOENT);

    EXPECT_FALSE(files.contentsOfFile(directory.path(), 10).has_value());
}

TEST_F(DefaultFileManagerTest, DoesNotWaitOnAFifo) {
    // Nobody opens the FIFO for writing, so an ordinary blocking open for reading would wait for
    // ever and the test would hang.
    ASSERT_EQ(::mkfifo((directory / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(files.contentsOfFile(directory / "fifo", 10).has_value());
}

TEST_F(DefaultFileManagerTest, AtomicWriteCreatesAnOwnerOnlyFileWhateverTheMask) {
    // A mask of 0 removes no bits, so the 0600 checked below must come from the write itself.
    Umask permissive(0);
    const std::filesystem::path target = directory / "quota.json";
    ASSERT_TRUE(files.writeAtomically("new", target).has_value());
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(permissionsOf(target), 0600U);
    EXPECT_EQ(entries(), std::vector<std::string>{"quota.json"});
}

TEST_F(DefaultFileManagerTest, AtomicWriteReplacesAnOlderFileWithANewOne) {
    const std::filesystem::path target = directory / "quota.json";
    // The old text is longer on purpose: writing "new" over its start without truncating would
    // leave "new contents that are longer".
    writeFile(target, "old contents that are longer");
    ::chmod(target.c_str(), 0644);
    ASSERT_TRUE(files.writeAtomically("new", target).has_value());
    EXPECT_EQ(readFile(target), "new");
    // The old file's 0644 is not carried over, because a new file takes its place.
    EXPECT_EQ(permissionsOf(target), 0600U);
    EXPECT_EQ(entries(), std::vector<std::string>{"quota.json"});
}

TEST_F(DefaultFileManagerTest, AtomicWriteReplacesASymbolicLinkInsteadOfFollowingIt) {
    writeFile(directory / "elsewhere", "untouched");
    std::filesystem::create_symlink(directory / "elsewhere", directory / "quota.json");
    ASSERT_TRUE(files.writeAtomically("new", directory / "quota.json").has_value());
    EXPECT_FALSE(std::filesystem::is_symlink(directory / "quota.json"));
    // The name now holds a regular file, and the link's former target keeps its contents: the link
    // was replaced, not written through.
    EXPECT_EQ(readFile(directory / "quota.json"), "new");
    EXPECT_EQ(readFile(directory / "elsewhere"), "untouched");
}

TEST_F(DefaultFileManagerTest, FailedAtomicWriteLeavesTheTargetAndNoTemporaryFile) {
    // A non-empty directory at the target's name cannot be replaced by a file.
    writeFile(directory / "quota.json" / "inside", "kept");
    auto written = files.writeAtomically("new", directory / "quota.json");
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().domain, posixErrorDomain);
    EXPECT_EQ(readFile(directory / "quota.json" / "inside"), "kept");
    // The failed write must also clear away its own temporary file, which would be listed here.
    EXPECT_EQ(entries(), std::vector<std::string>{"quota.json"});

    // Missing parent folders are not created by a write; that is left to createDirectory.
    EXPECT_FALSE(files.writeAtomically("new", directory / "missing" / "quota.json"));
}

TEST_F(DefaultFileManagerTest, AReplacementLeftInTheCacheIsReplacedInOneStepAllTheSame) {
    // Both modes must give the same visible result: new contents, mode 0600 and nothing left over,
    // also after a failure.
    for (const Durability durability : {Durability::synced, Durability::cached}) {
        SCOPED_TRACE(durability == Durability::synced ? "synced" : "cached");
        const auto target = directory / "picture.png";
        writeFile(target, "old contents that are longer");
        ::chmod(target.c_str(), 0644);
        ASSERT_TRUE(replaceFile("new", target, durability).has_value());
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(permissionsOf(target), 0600U);
        EXPECT_EQ(entries(), std::vector<std::string>{"picture.png"});

        EXPECT_FALSE(replaceFile("new", directory / "missing" / "picture.png", durability));
        EXPECT_EQ(entries(), std::vector<std::string>{"picture.png"});
        // Leaves the directory empty, so the second pass starts like the first.
        std::filesystem::remove(target);
    }
}

TEST_F(DefaultFileManagerTest, AtomicWriteRemovesTheTemporaryFilesOfKilledWritesOnly) {
    using namespace std::chrono_literals;
    // A leftover is recognised by its name: a dot, the target's name, a dot, six characters and
    // ".tmp". For these the lock alone decides, so an unlocked one goes at age 0 and a locked one
    // stays after 24 hours. Without ".tmp" it must be both unlocked and old: an hour is enough, 60
    // seconds is not. The last four names each miss the pattern: another target, four characters
    // instead of six, another ending, no leading dot.
    const struct {
        const char* name;
        bool locked;  // held by a writer that is still running
        std::chrono::seconds age;
        bool removed;
    } cases[] = {
        {".quota.json.a1B2c3.tmp", false, 0s, true},
        {".quota.json.d4E5f6.tmp", true, 0s, false},
        {".quota.json.g7H8i9.tmp", true, 24h, false},
        // Earlier versions took no lock: only an old file of theirs is surely abandoned.
        {".quota.json.j1K2l3", false, 1h, true},
        {".quota.json.m4N5o6", false, 60s, false},
        {".quota.json.p7Q8r9", true, 1h, false},
        // Not temporary files of this target.
        {".other.json.s1T2u3.tmp", false, 1h, false},
        {".quota.json.v4W5.tmp", false, 1h, false},
        {".quota.json.x6Y7z8.bak", false, 1h, false},
        {"quota.json.a1b2c3.tmp", false, 1h, false},
    };
    // The descriptors stay open until the checks are done, since closing one would drop its lock
    // and make the file look abandoned.
    std::vector<int> locks;
    std::vector<std::string> expected{"quota.json"};
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const auto& given : cases) {
        writeFile(directory / given.name, "partial");
        // Set after the contents, because writing them updates the modification time.
        std::filesystem::last_write_time(directory / given.name, now - given.age);
        if (given.locked) {
            // A flock lock belongs to the open file description, so it also conflicts with another
            // open of the same file in this process. One process can thus play both the running
            // writer and the one that cleans up.
            locks.push_back(::open((directory / given.name).c_str(), O_RDONLY | O_CLOEXEC));
            ASSERT_EQ(::flock(locks.back(), LOCK_EX | LOCK_NB), 0);
        }
        if (!given.removed) expected.emplace_back(given.name);
    }
    // Brings the names into the order in which entries() returns them.
    std::sort(expected.begin(), expected.end());

    ASSERT_TRUE(files.writeAtomically("new", directory / "quota.json").has_value());
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(readFile(directory / "quota.json"), "new");
    for (int fd : locks) ::close(fd);
}

TEST_F(DefaultFileManagerTest, SetsPermissionsWithoutFollowingSymbolicLinks) {
    writeFile(directory / "file", "x");
    ::chmod((directory / "file").c_str(), 0644);
    ASSERT_TRUE(files.setPosixPermissions(0600, directory / "file").has_value());
    EXPECT_EQ(permissionsOf(directory / "file"), 0600U);

    std::filesystem::create_symlink(directory / "file", directory / "link");
    // Following the link would succeed and set the file to 0644; the call must fail and leave the
    // file at 0600.
    EXPECT_FALSE(files.setPosixPermissions(0644, directory / "link").has_value());
    EXPECT_EQ(permissionsOf(directory / "file"), 0600U);

    EXPECT_FALSE(files.setPosixPermissions(0600, directory / "missing").has_value());
}

}  // namespace
}  // namespace oru::platform
