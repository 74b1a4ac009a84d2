#pragma once

// An open file descriptor that closes itself: the one owner of a file, socket, timer or
// directory that the program opened, so that every path out of a function closes it, once.
//
// It moves and never copies: the descriptor it was moved from holds nothing any more and
// closes nothing.

#include <expected>
#include <utility>

namespace oru::platform {

class FileDescriptor {
public:
    // Holds nothing.
    FileDescriptor() = default;
    // Takes `fd` over; a negative one (the result of a failed open()) is nothing.
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}

    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    // The descriptor, still owned here; -1 when there is none.
    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] bool valid() const noexcept { return fd_ >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Hands the descriptor over to whatever takes it next (fdopendir(), say), without closing
    // it; holds nothing afterwards.
    int release() noexcept { return std::exchange(fd_, -1); }

    // Closes now and tells whether close(2) succeeded, with its errno when not: for a written
    // file that can be the first sign that the data did not reach the disk. The descriptor is
    // gone either way. Holding nothing, it succeeds.
    [[nodiscard]] std::expected<void, int> close() noexcept;

private:
    int fd_ = -1;
};

}  // namespace oru::platform
