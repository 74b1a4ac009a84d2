#include "platform/foundation/FileHandle.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace oru::platform {
namespace {

Result<void> waitForInput(int fd) {
    pollfd waiting{.fd = fd, .events = POLLIN, .revents = 0};
    while (::poll(&waiting, 1, -1) < 0) {
        if (errno != EINTR)
            return std::unexpected(posixError(errno, "could not wait for the input"));
    }
    return {};
}

}  // namespace

Result<StreamContents> FileHandle::readDataToEndOfFile(std::size_t keepAtMost) const {
    constexpr std::size_t chunk = 64 * 1024;
    StreamContents contents;

    // The buffer is reserved once, so it never moves or grows past the bound; pages that are
    // never written are never committed.
    contents.bytes.reserve(keepAtMost);

    std::array<char, chunk> discard{};
    while (true) {
        std::size_t kept = contents.bytes.size();
        std::size_t room = std::min(chunk, keepAtMost - kept);
        if (room > 0) contents.bytes.resize(kept + room);
        char* target = room > 0 ? contents.bytes.data() + kept : discard.data();
        ssize_t got = ::read(fd_, target, room > 0 ? room : discard.size());
        if (got < 0) {
            int error = errno;
            contents.bytes.resize(kept);
            if (error == EINTR) continue;
            // A descriptor in non-blocking mode (a pipe made with O_NONBLOCK, say) has no bytes
            // yet: wait until it has some or its writer closes it, then read on.
            if (error == EAGAIN || error == EWOULDBLOCK) {
                if (auto waited = waitForInput(fd_); !waited)
                    return std::unexpected(waited.error());
                continue;
            }
            return std::unexpected(posixError(error, "could not read the input"));
        }
        auto count = static_cast<std::size_t>(got);
        if (room > 0) contents.bytes.resize(kept + count);
        contents.length += count;
        if (count == 0) return contents;
    }
}

}  // namespace oru::platform
