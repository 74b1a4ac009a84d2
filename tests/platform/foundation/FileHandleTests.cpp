#include "platform/foundation/FileHandle.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace oru::platform {
namespace {

// Writes `length` patterned bytes into a pipe made with `pipeFlags` from another thread while
// the handle reads it. The writer starts late, so a non-blocking reader finds the pipe empty.
StreamContents readThroughPipe(std::size_t length, std::size_t keepAtMost, int pipeFlags) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, pipeFlags), 0);
    std::string sent(length, '\0');
    for (std::size_t i = 0; i < length; ++i) sent[i] = static_cast<char>('a' + i % 26);
    std::jthread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::string_view rest = sent;
        while (!rest.empty()) {
            ssize_t written =
                ::write(ends[1], rest.data(), std::min<std::size_t>(rest.size(), 7000));
            if (written < 0 && errno == EAGAIN) {
                // A reader that gave up never makes room: stop rather than wait for ever.
                pollfd room{.fd = ends[1], .events = POLLOUT, .revents = 0};
                if (::poll(&room, 1, 5000) == 1) continue;
                break;
            }
            if (written <= 0) break;
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        ::close(ends[1]);
    });
    auto read = FileHandle(ends[0]).readDataToEndOfFile(keepAtMost);
    writer.join();
    ::close(ends[0]);
    EXPECT_TRUE(read.has_value());
    EXPECT_EQ(read->bytes, sent.substr(0, keepAtMost));
    return *read;
}

TEST(FileHandle, ReadsToEndOfFileKeepingAtMostTheBound) {
    const struct {
        std::size_t length;
        std::size_t keepAtMost;
        int pipeFlags;
    } cases[] = {
        {0, 1000, 0},
        {999, 1000, 0},
        {1000, 1000, 0},
        {1001, 1000, 0},
        {1'000'000, 1000, 0},
        {300'000, 300'001, 0},
        // A host may hand over a pipe in non-blocking mode: the reader waits for its bytes.
        {0, 1000, O_NONBLOCK},
        {1'000'000, 1000, O_NONBLOCK},
        {300'000, 300'001, O_NONBLOCK},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.length << " bytes, flags " << given.pipeFlags);
        StreamContents read = readThroughPipe(given.length, given.keepAtMost, given.pipeFlags);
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
}  // namespace oru::platform
