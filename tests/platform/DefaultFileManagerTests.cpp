/*
 * Runs the file manager against a real temporary directory and checks the results with separate
 * helpers for contents, permissions and directory entries. Failures come back as values carrying a
 * domain and a code, so the tests inspect the returned error instead of catching exceptions. The
 * write tests also list the directory afterwards, because a temporary file left behind would not
 * show in the target's contents.
 */
#include "platform/foundation/DefaultFileManager.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>

namespace platform {
namespace {

using oru::testing::permissionsOf;
using oru::testing::readFile;
using oru::testing::writeFile;

class DefaultFileManagerTest : public ::testing::Test {
protected:
    oru::testing::TemporaryDirectory directory;
    DefaultFileManager files{UserDirectories{.dataHome = directory.path()}};

    // Sorted because directory iteration has no specified order, which would make comparisons with
    // a fixed list unreliable.
    [[nodiscard]] std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Sets the process's file-creation mask for one test.
class Umask {
public:
    // umask sets the new mask and returns the old one in a single call, which is how the value to
    // restore is obtained. The mask belongs to the whole process, so it would leak into later
    // tests without the destructor.
    explicit Umask(mode_t mask) : previous_(::umask(mask)) {}
    // A copy would restore the mask a second time, possibly after someone else had changed it.
    Umask(const Umask&) = delete;
    Umask& operator=(const Umask&) = delete;
    ~Umask() { ::umask(previous_); }

private:
    mode_t previous_;
};

TEST_F(DefaultFileManagerTest, ContainerIsTheGroupDirectoryInsideTheDataHome) {
    EXPECT_EQ(files.containerURL("TEAM.org.example"), URL{directory / "TEAM.org.example"});
    // The group must be a single plain path component: empty and dot names, and names with a
    // slash, would point at the data home itself, above it or deeper than one level.
    for (const char* name : {"", ".", "..", "../escape", "a/b"}) {
        EXPECT_EQ(files.containerURL(name), std::nullopt) << name;
    }
    DefaultFileManager homeless{UserDirectories{}};
    EXPECT_EQ(homeless.containerURL("TEAM.org.example"), std::nullopt);
}

TEST_F(DefaultFileManagerTest, CreatesMissingAncestorsAndAcceptsExistingDirectories) {
    URL nested{directory / "a" / "b" / "c"};
    ASSERT_TRUE(files.createDirectory(nested, true).has_value());
    EXPECT_TRUE(std::filesystem::is_directory(nested.path));
    EXPECT_TRUE(files.createDirectory(nested, true).has_value());
    // An existing directory is accepted in both modes; the flag matters when a parent is missing,
    // as with "x" below.
    EXPECT_TRUE(files.createDirectory(nested, false).has_value());

    EXPECT_FALSE(files.createDirectory(URL{directory / "x" / "y"}, false).has_value());
}

TEST_F(DefaultFileManagerTest, CreatingADirectoryWhereAFileStandsFails) {
    writeFile(directory / "file", "x");
    auto made = files.createDirectory(URL{directory / "file" / "sub"}, true);
    ASSERT_FALSE(made.has_value());
    EXPECT_EQ(made.error().domain, posixErrorDomain);
    // The path runs through "file", which is not a directory, so the system's own error code is
    // expected to come through.
    EXPECT_EQ(made.error().code, ENOTDIR);
}

TEST_F(DefaultFileManagerTest, ReadsWholeFilesUpToTheLimit) {
    writeFile(directory / "ten", "0123456789");
    // The limit is inclusive: ten bytes fit a limit of 10, and a limit of 9 gives an error, not
    // the first nine bytes.
    EXPECT_EQ(files.contentsOfFile(URL{directory / "ten"}, 10), "0123456789");

    auto tooLarge = files.contentsOfFile(URL{directory / "ten"}, 9);
    ASSERT_FALSE(tooLarge.has_value());
    EXPECT_EQ(tooLarge.error().domain, CocoaError::domain);
    EXPECT_EQ(tooLarge.error().code, CocoaError::fileReadTooLarge);

    auto missing = files.contentsOfFile(URL{directory / "missing"}, 10);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().code, ENOENT);

    EXPECT_FALSE(files.contentsOfFile(URL{directory.path()}, 10).has_value());
}

// Opening a FIFO for reading normally blocks until a writer appears. None ever does here, so a
// blocking open would hang the test instead of failing it.
TEST_F(DefaultFileManagerTest, DoesNotWaitOnAFifo) {
    ASSERT_EQ(::mkfifo((directory / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(files.contentsOfFile(URL{directory / "fifo"}, 10).has_value());
}

TEST_F(DefaultFileManagerTest, AtomicWriteCreatesAnOwnerOnlyFileWhateverTheMask) {
    // With a mask of 0 the system removes no permission bits, so the 0600 expected below must come
    // from the write itself. It has to be in place before the write.
    Umask permissive(0);
    URL target{directory / "quota.json"};
    ASSERT_TRUE(files.writeAtomically("new", target).has_value());
    EXPECT_EQ(readFile(target.path), "new");
    EXPECT_EQ(permissionsOf(target.path), 0600U);
    EXPECT_EQ(entries(), std::vector<std::string>{"quota.json"});
}

TEST_F(DefaultFileManagerTest, AtomicWriteReplacesAnOlderFileWithANewOne) {
    URL target{directory / "quota.json"};
    // The old text is longer than "new", so overwriting in place without truncating would leave a
    // visible tail. The mode is widened to 0644 to show that the old file's permissions are not
    // carried over.
    writeFile(target.path, "old contents that are longer");
    ::chmod(target.path.c_str(), 0644);
    ASSERT_TRUE(files.writeAtomically("new", target).has_value());
    EXPECT_EQ(readFile(target.path), "new");
    EXPECT_EQ(permissionsOf(target.path), 0600U);
    EXPECT_EQ(entries(), std::vector<std::string>{"quota.json"});
}

TEST_F(DefaultFileManagerTest, AtomicWriteReplacesASymbolicLinkInsteadOfFollowingIt) {
    writeFile(directory / "elsewhere", "untouched");
    std::filesystem::create_symlink(directory / "elsewhere", directory / "quota.json");
    ASSERT_TRUE(files.writeAtomically("new", URL{directory / "quota.json"}).has_value());
    EXPECT_FALSE(std::filesystem::is_symlink(directory / "quota.json"));
    EXPECT_EQ(readFile(directory / "quota.json"), "new");
    // Writing through the link would have changed this file and left the link standing.
    EXPECT_EQ(readFile(directory / "elsewhere"), "untouched");
}

TEST_F(DefaultFileManagerTest, FailedAtomicWriteLeavesTheTargetAndNoTemporaryFile) {
    // A non-empty directory at the target's name cannot be replaced by a file.
    writeFile(directory / "quota.json" / "inside", "kept");
    auto written = files.writeAtomically("new", URL{directory / "quota.json"});
    ASSERT_FALSE(written.has_value());
    EXPECT_EQ(written.error().domain, posixErrorDomain);
    EXPECT_EQ(readFile(directory / "quota.json" / "inside"), "kept");
    EXPECT_EQ(entries(), std::vector<std::string>{"quota.json"});

    // The parent directory is not created on the way; its absence makes the write fail.
    EXPECT_FALSE(files.writeAtomically("new", URL{directory / "missing" / "quota.json"}));
}

TEST_F(DefaultFileManagerTest, SetsPermissionsWithoutFollowingSymbolicLinks) {
    writeFile(directory / "file", "x");
    ::chmod((directory / "file").c_str(), 0644);
    ASSERT_TRUE(files.setPosixPermissions(0600, URL{directory / "file"}).has_value());
    EXPECT_EQ(permissionsOf(directory / "file"), 0600U);

    std::filesystem::create_symlink(directory / "file", directory / "link");
    // Asks for 0644 while the linked file has 0600, so a call that followed the link would show in
    // the next check.
    EXPECT_FALSE(files.setPosixPermissions(0644, URL{directory / "link"}).has_value());
    EXPECT_EQ(permissionsOf(directory / "file"), 0600U);

    EXPECT_FALSE(files.setPosixPermissions(0600, URL{directory / "missing"}).has_value());
}

}  // namespace
}  // namespace platform
