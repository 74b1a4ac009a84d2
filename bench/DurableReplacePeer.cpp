// The floor under a publish by the bridge: the least a program must do to replace a file with
// its standard input so that the new content survives a crash of the system. It reads standard
// input whole, writes it to a temporary file beside the target, syncs that file, renames it over
// the target and syncs the directory. Nothing is checked, locked or cleaned up.
//
// Usage: oru_durable_replace_peer TARGET < BYTES   (exit status 1 on any failure)

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace {

struct Freed {
    void operator()(char* bytes) const { std::free(bytes); }
};

// Standard input whole, read in blocks of 64 KiB (the bridge's read size) into a buffer that
// doubles: realloc moves the pages of a large one without copying them, and nothing is zeroed.
bool readAll(std::unique_ptr<char, Freed>& bytes, std::size_t& length) {
    constexpr std::size_t block = 64 * 1024;
    std::size_t capacity = 0;
    length = 0;
    while (true) {
        if (capacity - length < block) {
            capacity = capacity == 0 ? block : capacity * 2;
            char* larger = static_cast<char*>(std::realloc(bytes.get(), capacity));
            if (larger == nullptr) return false;
            static_cast<void>(bytes.release());
            bytes.reset(larger);
        }
        const ssize_t got = ::read(0, bytes.get() + length, block);
        if (got < 0) return false;
        if (got == 0) return true;
        length += static_cast<std::size_t>(got);
    }
}

bool writeAll(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0) return false;
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
    return true;
}

bool syncedClose(int fd) {
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    if (arguments.size() != 2) {
        std::fputs("usage: oru_durable_replace_peer TARGET < BYTES\n", stderr);
        return 2;
    }
    const std::filesystem::path target = arguments[1];
    const std::filesystem::path directory = target.parent_path();

    std::unique_ptr<char, Freed> bytes;
    std::size_t length = 0;
    if (!readAll(bytes, length)) return 1;

    std::string name(1, '.');
    name.append(target.filename().native()).append(1, '.');
    name.append(std::to_string(::getpid())).append(".tmp");
    const std::filesystem::path temporary = directory / name;
    const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (file < 0) return 1;
    if (!writeAll(file, bytes.get(), length) || !syncedClose(file) ||
        ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return 1;
    }
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return folder >= 0 && syncedClose(folder) ? 0 : 1;
}
