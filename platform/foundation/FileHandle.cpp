#include "platform/foundation/FileHandle.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace platform {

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
            contents.bytes.resize(kept);
            if (errno == EINTR) continue;
            return std::unexpected(posixError(errno, "could not read the input"));
        }
        auto count = static_cast<std::size_t>(got);
        if (room > 0) contents.bytes.resize(kept + count);
        contents.length += count;
        if (count == 0) return contents;
    }
}

}  // namespace platform
