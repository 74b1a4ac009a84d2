#include "platform/foundation/FileDescriptor.hpp"

#include <unistd.h>

#include <cerrno>

namespace oru::platform {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // Whatever close() says, the old descriptor is gone: there is nobody to tell.
        static_cast<void>(close());
        fd_ = other.release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    static_cast<void>(close());
}

std::expected<void, int> FileDescriptor::close() noexcept {
    if (fd_ < 0) return {};
    // Linux frees the descriptor even when close() fails, EINTR included: it is never closed
    // twice, which could close another thread's new descriptor of the same number.
    if (::close(std::exchange(fd_, -1)) != 0) return std::unexpected(errno);
    return {};
}

}  // namespace oru::platform
