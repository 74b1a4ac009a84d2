/*
 * Checks that reading a descriptor to its end counts all the bytes but keeps no more than the
 * given bound, and that a failed read comes back as a POSIX error. The data goes through a pipe
 * filled by a second thread.
 */
#include "platform/foundation/FileHandle.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <thread>

namespace platform {
namespace {

// Writes `length` patterned bytes into a pipe from another thread while the handle reads it.
StreamContents readThroughPipe(std::size_t length, std::size_t keepAtMost) {
    int ends[2];
    EXPECT_EQ(::pipe(ends), 0);
    std::string sent(length, '\0');
    for (std::size_t i = 0; i < length; ++i) sent[i] = static_cast<char>('a' + i % 26);
    // A pipe holds a limited amount and write blocks when it is full, so writing 1,000,000 bytes
    // from the reading thread would never finish.
    std::jthread writer([&] {
        std::string_view rest = sent;
        while (!rest.empty()) {
            ssize_t written = ::write(ends[1], rest.data(), std::min<std::size_t>(rest.size(), 7000));
            if (written <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::close(ends[1]);
    });
    auto read = FileHandle(ends[0]).readDataToEndOfFile(keepAtMost);
    writer.join();
    ::close(ends[0]);
    EXPECT_TRUE(read.has_value());
    // substr stops at the end of the text: of 999 bytes all are expected, of 1001 the first 1000.
    EXPECT_EQ(read->bytes, sent.substr(0, keepAtMost));
    return *read;
}

TEST(FileHandle, ReadsToEndOfFileKeepingAtMostTheBound) {
    const struct {
        std::size_t length;
        std::size_t keepAtMost;
    } cases[] = {
        {0, 1000},      {999, 1000},       {1000, 1000},
        {1001, 1000},   {1'000'000, 1000}, {300'000, 300'001},
    };
    for (const auto& given : cases) {
        StreamContents read = readThroughPipe(given.length, given.keepAtMost);
        // The length is that of the whole stream, 1001 even where 1000 bytes were kept.
        EXPECT_EQ(read.length, given.length);
        EXPECT_LE(read.bytes.capacity(), given.keepAtMost) << "buffer grew past the bound";
    }
}

TEST(FileHandle, ReportsReadErrors) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    auto read = FileHandle(ends[1]).readDataToEndOfFile(10);  // the write end cannot be read
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().domain, posixErrorDomain);
}

}  // namespace
}  // namespace platform
