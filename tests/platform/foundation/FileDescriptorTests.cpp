/*
 * Checks that a FileDescriptor closes what it owns exactly once, through destruction, early
 * closing, moves and release. The tests keep the plain number beside the object and ask the kernel
 * whether it is still open. They rely on nothing else in the process opening descriptors
 * meanwhile, since a freed number is soon given out again.
 */
#include "platform/foundation/FileDescriptor.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace oru::platform {
namespace {

int openNull() {
    return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// F_GETFD changes nothing and fails on a number that is not open. It cannot tell who owns the
// number.
bool isOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(FileDescriptor, ClosesWhatItOwnsOnce) {
    int number = -1;
    {
        FileDescriptor file(openNull());
        ASSERT_TRUE(file);
        number = file.get();
    }
    EXPECT_FALSE(isOpen(number)) << "not closed when it went";

    // Closed early, it closes nothing when it goes: the next open() takes the lowest free
    // number, the same one, and that descriptor is somebody else's.
    {
        FileDescriptor file(openNull());
        ASSERT_TRUE(file);
        number = file.get();
        EXPECT_TRUE(file.close().has_value());
        EXPECT_FALSE(file);
        EXPECT_EQ(file.get(), -1);
        EXPECT_FALSE(isOpen(number));
        ASSERT_EQ(openNull(), number);
    }
    EXPECT_TRUE(isOpen(number)) << "closed a second time";
    ::close(number);
}

TEST(FileDescriptor, MovingLeavesTheSourceEmpty) {
    FileDescriptor first(openNull());
    ASSERT_TRUE(first);
    const int number = first.get();

    FileDescriptor moved(std::move(first));
    EXPECT_EQ(moved.get(), number);
    EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): what a move leaves is the point

    FileDescriptor assigned(openNull());
    ASSERT_TRUE(assigned);
    // Noted before the assignment, which must close this descriptor before it takes over the
    // other.
    const int replaced = assigned.get();
    assigned = std::move(moved);
    EXPECT_EQ(assigned.get(), number);
    EXPECT_FALSE(moved);  // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(isOpen(replaced)) << "the descriptor assigned over stays open";
    EXPECT_TRUE(isOpen(number));

    // An assignment that closed its own descriptor before looking at the source would be left with
    // nothing here.
    FileDescriptor& same = assigned;
    assigned = std::move(same);
    EXPECT_EQ(assigned.get(), number) << "moving onto itself lost the descriptor";
    EXPECT_TRUE(isOpen(number));
}

TEST(FileDescriptor, ReleaseHandsTheDescriptorOver) {
    int number = -1;
    {
        FileDescriptor file(openNull());
        ASSERT_TRUE(file);
        number = file.release();
        EXPECT_FALSE(file);
    }
    EXPECT_TRUE(isOpen(number)) << "closed after it was released";
    ::close(number);
}

TEST(FileDescriptor, ReportsWhatCloseSays) {
    EXPECT_TRUE(FileDescriptor().close().has_value()) << "nothing to close is no failure";
    EXPECT_FALSE(FileDescriptor(-1));

    const int number = openNull();
    ASSERT_GE(number, 0);
    ::close(number);
    // The number was closed behind the object's back, so its own close fails with EBADF. It is
    // empty afterwards all the same, and its destructor has nothing left to close.
    FileDescriptor stale(number);
    EXPECT_EQ(stale.close(), std::unexpected(EBADF));
    EXPECT_FALSE(stale);
}

}  // namespace
}  // namespace oru::platform
