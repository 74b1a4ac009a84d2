#pragma once

// Reading a stream to its end, as the bridge reads the snapshot document from its standard
// input: the first bytes are kept, up to a bound, and the whole stream's length is counted.

#include "platform/foundation/Error.hpp"
#include "platform/foundation/PaddedBytes.hpp"

#include <cstddef>
#include <cstdint>

namespace oru::platform {

// What reading to end-of-file gave: the first bytes of the stream, and how long the whole
// stream was.
struct StreamContents {
    PaddedBytes bytes;  // the first min(length, keepAtMost) bytes
    std::uint64_t length = 0;
};

class FileHandle {
public:
    // Does not take ownership: the descriptor stays open.
    explicit FileHandle(int fileDescriptor) : fd_(fileDescriptor) {}

    static FileHandle standardInput() { return FileHandle(0); }

    // Reads until end-of-file. At most `keepAtMost` bytes are kept, and the buffer never
    // grows beyond that: a stream that ends within the first 64 KiB is kept in a buffer of
    // that size, a longer one in one of `keepAtMost` bytes; whatever follows is read and dropped, so the writer is never left
    // blocked on a full pipe and `length` tells how much there was. A descriptor in
    // non-blocking mode is waited on until it has bytes or reaches its end.
    [[nodiscard]] Result<StreamContents> readDataToEndOfFile(std::size_t keepAtMost) const;

private:
    int fd_;
};

}  // namespace oru::platform
