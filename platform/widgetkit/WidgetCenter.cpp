#include "platform/widgetkit/WidgetCenter.hpp"

#include "platform/foundation/URL.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace oru::platform {
namespace {

constexpr std::string_view socketFileName = "widget-reload.socket";
// A kind is a short identifier; a longer datagram is no request.
constexpr std::size_t maximumKindLength = 256;

std::optional<sockaddr_un> socketAddress(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string& text = path.native();
    if (text.empty() || text.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

const sockaddr* asSocketAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);  // NOLINT: the sockets API's own cast
}

// Why the socket's directory, as lstat() describes it, cannot be trusted with the socket; none
// when it can. It must be a directory of this user's (no symbolic link to one) that nobody
// else can write to: whoever can write to it can put a socket of their own in the service's
// place, and take the requests (the sticky bit does not help: the name is free while no
// service listens).
std::optional<std::string_view> untrustedDirectory(const struct stat& status) {
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return "refusing a directory not owned by this user for";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "refusing a directory that others can write to for";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> reloadSocketPath(const UserDirectories& directories,
                                                      std::string_view appGroupIdentifier) {
    if (!directories.runtimeDir || !isSinglePathComponent(appGroupIdentifier)) {
        return std::nullopt;
    }
    return *directories.runtimeDir / appGroupIdentifier / socketFileName;
}

SocketWidgetCenter::SocketWidgetCenter(std::optional<std::filesystem::path> socketPath)
    : socketPath_(std::move(socketPath)) {}

void SocketWidgetCenter::reloadTimelines(std::string_view kind) const {
    if (!socketPath_) return;
    auto address = socketAddress(*socketPath_);
    if (!address) return;
    // A request goes only into a directory that the listener would accept as well.
    struct stat status {};
    if (::lstat(socketPath_->parent_path().c_str(), &status) != 0 || untrustedDirectory(status)) {
        return;
    }
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    // The request has no result: a missing listener or a full queue is not the sender's
    // concern, so the outcome is deliberately dropped.
    (void)::sendto(fd, kind.data(), kind.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                   asSocketAddress(*address), sizeof(*address));
    ::close(fd);
}

ReloadRequestListener::ReloadRequestListener(int fd, std::filesystem::path path, SocketFile file)
    : fd_(fd), path_(std::move(path)), file_(file) {}

ReloadRequestListener::ReloadRequestListener(ReloadRequestListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), file_(other.file_) {}

ReloadRequestListener& ReloadRequestListener::operator=(ReloadRequestListener&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        file_ = other.file_;
    }
    return *this;
}

ReloadRequestListener::~ReloadRequestListener() {
    release();
}

void ReloadRequestListener::release() {
    if (fd_ < 0) return;
    ::close(std::exchange(fd_, -1));
    // A later listener may have taken the name over; its socket is not ours to remove.
    struct stat status {};
    if (::lstat(path_.c_str(), &status) == 0 && status.st_dev == file_.device &&
        status.st_ino == file_.inode) {
        ::unlink(path_.c_str());
    }
}

Result<ReloadRequestListener> ReloadRequestListener::bind(const std::filesystem::path& socketPath) {
    auto failure = [&](int error, std::string_view what) {
        return std::unexpected(
            posixError(error, std::string(what) + " \"" + socketPath.string() + "\""));
    };
    auto address = socketAddress(socketPath);
    if (!address) return failure(ENAMETOOLONG, "cannot listen on");

    // The socket's directory is private to the user: create it so, and refuse one that is a
    // symbolic link, belongs to somebody else or lets others write to it.
    const std::filesystem::path directory = socketPath.parent_path();
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        return failure(errno, "cannot create the directory of");
    }
    struct stat status {};
    if (::lstat(directory.c_str(), &status) != 0) return failure(errno, "cannot inspect");
    if (const auto untrusted = untrustedDirectory(status)) return failure(EPERM, *untrusted);

    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return failure(errno, "cannot create a socket for");
    auto closeAndFail = [&](std::string_view what) {
        int error = errno;
        ::close(fd);
        return failure(error, what);
    };
    int on = 1;
    if (::setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0) {
        return closeAndFail("cannot ask for sender credentials on");
    }
    // Only a socket is replaced; any other file at the name stays and makes bind() fail.
    if (::lstat(socketPath.c_str(), &status) == 0 && S_ISSOCK(status.st_mode)) {
        ::unlink(socketPath.c_str());
    }
    if (::bind(fd, asSocketAddress(*address), sizeof(*address)) != 0 ||
        ::lstat(socketPath.c_str(), &status) != 0) {
        return closeAndFail("cannot listen on");
    }
    return ReloadRequestListener(fd, socketPath, SocketFile{status.st_dev, status.st_ino});
}

std::optional<std::string> ReloadRequestListener::receive(std::chrono::milliseconds timeout) const {
    pollfd waiting{.fd = fd_, .events = POLLIN, .revents = 0};
    int ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return std::nullopt;

    std::array<char, maximumKindLength + 1> payload{};
    iovec vector{.iov_base = payload.data(), .iov_len = payload.size()};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(ucred))> control{};
    msghdr message{};
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    ssize_t got = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (got < 0 || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 ||
        static_cast<std::size_t>(got) > maximumKindLength) {
        return std::nullopt;
    }

    // Only the user who runs the service may ask it to reload.
    bool fromThisUser = false;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level == SOL_SOCKET && header->cmsg_type == SCM_CREDENTIALS) {
            ucred credentials{};
            std::memcpy(&credentials, CMSG_DATA(header), sizeof(credentials));
            fromThisUser = credentials.uid == ::geteuid();
        }
    }
    if (!fromThisUser) return std::nullopt;
    return std::string(payload.data(), static_cast<std::size_t>(got));
}

}  // namespace oru::platform
