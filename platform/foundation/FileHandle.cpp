#include "platform/foundation/FileHandle.hpp"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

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

// What a short stream is kept in; a longer one moves once into a buffer of the full bound.
constexpr std::size_t firstBuffer = 64 * 1024;

}  // namespace

Result<StreamContents> FileHandle::readDataToEndOfFile(std::size_t keepAtMost) const {
    constexpr std::size_t chunk = 64 * 1024;
    StreamContents contents{PaddedBytes(std::min(keepAtMost, firstBuffer)), 0};

    std::array<char, chunk> discard;  // written by read() alone: no page is touched ahead
    while (true) {
        PaddedBytes& bytes = contents.bytes;
        std::size_t kept = bytes.size();
        if (kept == bytes.capacity() && kept < keepAtMost) {
            // Pages of the larger buffer that are never written are never committed.
            PaddedBytes larger(keepAtMost);
            std::memcpy(larger.data(), bytes.data(), kept);
            larger.resize(kept);
            bytes = std::move(larger);
        }
        std::size_t room = std::min(chunk, bytes.capacity() - kept);
        char* target = room > 0 ? bytes.data() + kept : discard.data();
        ssize_t got = ::read(fd_, target, room > 0 ? room : discard.size());
        if (got < 0) {
            int error = errno;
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
        if (room > 0) bytes.resize(kept + count);
        contents.length += count;
        if (count == 0) return contents;
    }
}

}  // namespace oru::platform
