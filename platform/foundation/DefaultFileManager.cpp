#include "platform/foundation/DefaultFileManager.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace platform {
namespace {

// Owns one file descriptor and closes it on every path out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool valid() const { return fd_ >= 0; }
    // Closes now and reports the error that close() gives, which for a written file can be
    // the first sign that the data did not reach the disk.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '"');
    text.append(path.native()).push_back('"');
    return text;
}

Result<void> makeDirectory(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    int error = errno;
    struct stat status {};
    if (error == EEXIST && ::stat(path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) return {};
        error = ENOTDIR;
    }
    return std::unexpected(posixError(error, "could not create the directory " + quoted(path)));
}

Result<void> writeAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(posixError(errno, "could not write " + quoted(path)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

DefaultFileManager::DefaultFileManager(UserDirectories directories)
    : directories_(std::move(directories)) {}

std::optional<URL> DefaultFileManager::containerURL(std::string_view appGroupIdentifier) const {
    // The identifier names one directory; anything that would lead elsewhere names none.
    if (!directories_.dataHome || !isSinglePathComponent(appGroupIdentifier)) return std::nullopt;
    return URL{*directories_.dataHome / appGroupIdentifier};
}

Result<void> DefaultFileManager::createDirectory(const URL& url,
                                                 bool withIntermediateDirectories) const {
    if (!withIntermediateDirectories) return makeDirectory(url.path);
    std::filesystem::path prefix;
    for (const auto& component : url.path.lexically_normal()) {
        prefix /= component;
        if (component == prefix.root_path() || component.empty()) continue;
        if (auto made = makeDirectory(prefix); !made) return made;
    }
    return {};
}

Result<std::string> DefaultFileManager::contentsOfFile(const URL& url,
                                                       std::size_t maxLength) const {
    auto readError = [&](int error) {
        return std::unexpected(posixError(error, "could not read " + quoted(url.path)));
    };
    auto tooLarge = [&] {
        return std::unexpected(CocoaError::make(
            CocoaError::fileReadTooLarge,
            quoted(url.path) + " holds more than " + std::to_string(maxLength) + " bytes"));
    };

    // Non-blocking, so that a FIFO put in the file's place cannot stall the reader.
    FileDescriptor file(::open(url.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.valid()) return readError(errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return readError(errno);
    if (!S_ISREG(status.st_mode)) return readError(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
    if (static_cast<std::uintmax_t>(status.st_size) > maxLength) return tooLarge();

    // The size can change while the file is read, so the read itself also stops one byte past
    // the bound.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t length = 0;
    while (true) {
        if (length == bytes.size()) {
            if (length > maxLength) return tooLarge();
            bytes.resize(std::min(maxLength + 1, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        ssize_t got = ::read(file.get(), bytes.data() + length, bytes.size() - length);
        if (got < 0) {
            if (errno == EINTR) continue;
            return readError(errno);
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    if (length > maxLength) return tooLarge();
    bytes.resize(length);
    return bytes;
}

Result<void> DefaultFileManager::writeAtomically(std::string_view bytes, const URL& url) const {
    const std::filesystem::path& target = url.path;
    const std::filesystem::path directory = target.parent_path();
    auto writeError = [&](int error) {
        return std::unexpected(posixError(error, "could not write " + quoted(target)));
    };

    // mkostemp creates the file exclusively and with mode 0600, so no other user can open it
    // at any moment; the random suffix keeps concurrent writers apart.
    std::string temporaryName(1, '.');
    temporaryName.append(target.filename().native()).append(".XXXXXX");
    std::string temporaryPath = directory / temporaryName;
    FileDescriptor file(::mkostemp(temporaryPath.data(), O_CLOEXEC));
    if (!file.valid()) return writeError(errno);

    auto written = writeAll(file.get(), bytes, target);
    if (written) {
        if (::fsync(file.get()) != 0 || file.close() != 0 ||
            // rename() replaces whatever has the target's name, a symbolic link included, in
            // one step.
            ::rename(temporaryPath.c_str(), target.c_str()) != 0) {
            written = writeError(errno);
        }
    }
    if (!written) {
        ::unlink(temporaryPath.c_str());
        return written;
    }

    // The rename is durable only once the directory itself has reached the disk.
    FileDescriptor parent(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid() || ::fsync(parent.get()) != 0) {
        return std::unexpected(posixError(
            errno, "replaced " + quoted(target) + " but could not make the change durable"));
    }
    return {};
}

Result<void> DefaultFileManager::setPosixPermissions(mode_t permissions, const URL& url) const {
    // Opened without following a symbolic link, so the change reaches only the file itself.
    FileDescriptor file(
        ::open(url.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid() || ::fchmod(file.get(), permissions) != 0) {
        return std::unexpected(
            posixError(errno, "could not set the permissions of " + quoted(url.path)));
    }
    return {};
}

}  // namespace platform
