#include "platform/reload/WidgetCenter.hpp"

#include "platform/foundation/PathComponent.hpp"
#include "platform/foundation/PrivateFolder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

namespace oru::platform {
namespace {

constexpr std::string_view folderName = "reload";
constexpr std::string_view socketSuffix = ".socket";
// A kind is a short identifier; a longer datagram is no request.
constexpr std::size_t maximumKindLength = 256;
// Names tried before a listener gives up binding: each is new, so more than one is only needed
// when a file of a killed service happens to hold the name.
constexpr int bindAttempts = 8;

// The address of the socket `name` in the folder at `folderPath`, open as `folder`: its path
// when that fits in an address, or else the same file reached through the process's own
// descriptor of the folder (/proc/self/fd/N/name), which is short whatever the folder's path.
std::optional<sockaddr_un> socketAddress(int folder, const std::filesystem::path& folderPath,
                                         std::string_view name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string text = (folderPath / name).native();
    if (text.size() >= sizeof(address.sun_path)) {
        text = "/proc/self/fd/" + std::to_string(folder) + "/" + std::string(name);
    }
    if (name.empty() || text.size() >= sizeof(address.sun_path)) return std::nullopt;
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

const sockaddr* asSocketAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);  // NOLINT: the sockets API's own cast
}

// Why a folder of the sockets that is not private (see checkPrivateFolder) is refused: whoever
// can write to it can put a socket of their own in a service's place, and take the requests.
std::string_view refusalOf(const FolderRefusal& refusal) {
    if (refusal.reason == FolderRefusal::Reason::writableByOthers) {
        return "refusing a directory that others can write to:";
    }
    return "refusing a directory not owned by this user:";
}

// Whether the sockets' folder and the folder that holds it can both be trusted.
bool trustedFolders(const std::filesystem::path& socketFolder) {
    for (const std::filesystem::path& folder : {socketFolder.parent_path(), socketFolder}) {
        if (!checkPrivateFolder(folder)) return false;
    }
    return true;
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// A name no other listener has: the process, which no other running process has, and a random
// part, which a socket file left behind by a killed process of the same number does not have.
std::string newSocketName() {
    std::uint32_t random = 0;
    if (::getrandom(&random, sizeof(random), GRND_NONBLOCK) != sizeof(random)) {
        random =
            static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    std::array<char, 9> hex{};
    std::snprintf(hex.data(), hex.size(), "%08x", random);
    return std::to_string(::getpid()) + "-" + hex.data() + std::string(socketSuffix);
}

struct DirectoryRelease {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// Sends `payload` to each socket in the folder whose name `chosen` accepts, and only where the
// listeners would bind them; how many took it. A socket that nobody listens on any more (its
// service was killed) is removed, unless it was replaced since.
std::size_t sendToSockets(const std::optional<std::filesystem::path>& socketFolder,
                          std::string_view payload,
                          const std::function<bool(std::string_view)>& chosen) {
    if (!socketFolder || !trustedFolders(*socketFolder)) return 0;
    FileDescriptor opened(
        ::open(socketFolder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!opened) return 0;
    const std::unique_ptr<DIR, DirectoryRelease> listing(::fdopendir(opened.get()));
    if (!listing) return 0;
    const int folder = opened.release();  // the listing closes it
    const FileDescriptor sender(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!sender) return 0;

    std::size_t taken = 0;
    std::size_t looked = 0;
    for (const dirent* entry = ::readdir(listing.get());
         entry != nullptr && looked < maximumReloadFolderEntries;
         entry = ::readdir(listing.get()), ++looked) {
        const std::string_view name = entry->d_name;
        if (!name.ends_with(socketSuffix) || !chosen(name) ||
            (entry->d_type != DT_SOCK && entry->d_type != DT_UNKNOWN)) {
            continue;
        }
        struct stat tried {};
        if (::fstatat(folder, entry->d_name, &tried, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISSOCK(tried.st_mode)) {
            continue;
        }
        const auto address = socketAddress(folder, *socketFolder, name);
        if (!address) continue;
        if (::sendto(sender.get(), payload.data(), payload.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                     asSocketAddress(*address), sizeof(*address)) >= 0) {
            ++taken;
            continue;
        }
        // A full queue (EAGAIN, ENOBUFS) means the listener has requests waiting: it reloads.
        if (errno == EAGAIN || errno == ENOBUFS) ++taken;
        if (errno == ECONNREFUSED) {
            struct stat now {};
            if (::fstatat(folder, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISSOCK(now.st_mode) && sameFile(now, tried)) {
                ::unlinkat(folder, entry->d_name, 0);
            }
        }
    }
    return taken;
}

}  // namespace

std::optional<std::filesystem::path> reloadSocketFolder(const UserDirectories& directories,
                                                        std::string_view appGroupIdentifier) {
    if (!directories.runtimeDir || !isSinglePathComponent(appGroupIdentifier)) {
        return std::nullopt;
    }
    return *directories.runtimeDir / appGroupIdentifier / folderName;
}

bool requestShowWindows(const std::optional<std::filesystem::path>& socketFolder, pid_t service) {
    const std::string prefix = std::to_string(service) + "-";
    return sendToSockets(socketFolder, showWindowsRequest,
                         [&](std::string_view name) { return name.starts_with(prefix); }) > 0;
}

SocketWidgetCenter::SocketWidgetCenter(std::optional<std::filesystem::path> socketFolder)
    : socketFolder_(std::move(socketFolder)) {}

// The request has no result: a listener that cannot be reached is not the sender's concern.
void SocketWidgetCenter::reloadTimelines(std::string_view kind) const {
    sendToSockets(socketFolder_, kind, [](std::string_view) { return true; });
}

ReloadRequestListener::ReloadRequestListener(FileDescriptor fd, std::filesystem::path path,
                                             SocketFile file)
    : fd_(std::move(fd)), path_(std::move(path)), file_(file) {}

ReloadRequestListener::ReloadRequestListener(ReloadRequestListener&& other) noexcept
    : fd_(std::move(other.fd_)), path_(std::move(other.path_)), file_(other.file_) {}

ReloadRequestListener& ReloadRequestListener::operator=(ReloadRequestListener&& other) noexcept {
    if (this != &other) {
        unbind();
        fd_ = std::move(other.fd_);
        path_ = std::move(other.path_);
        file_ = other.file_;
    }
    return *this;
}

ReloadRequestListener::~ReloadRequestListener() {
    unbind();
}

void ReloadRequestListener::unbind() {
    if (!fd_) return;
    fd_ = FileDescriptor();
    // The file may have been replaced since; only the socket bound here is ours to remove.
    struct stat status {};
    if (::lstat(path_.c_str(), &status) == 0 && status.st_dev == file_.device &&
        status.st_ino == file_.inode) {
        ::unlink(path_.c_str());
    }
}

Result<ReloadRequestListener> ReloadRequestListener::bind(
    const std::filesystem::path& socketFolder) {
    auto failure = [](int error, std::string_view what, const std::filesystem::path& path) {
        return std::unexpected(posixError(error, std::string(what) + " \"" + path.string() + "\""));
    };

    // The sockets' folder and its parent are private to the user: create them so, and refuse
    // one that is a symbolic link, belongs to somebody else or lets others write to it.
    for (const std::filesystem::path& folder : {socketFolder.parent_path(), socketFolder}) {
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
            return failure(errno, "cannot create the folder", folder);
        }
        const auto checked = checkPrivateFolder(folder);
        if (checked) continue;
        if (checked.error().reason == FolderRefusal::Reason::inaccessible) {
            return failure(checked.error().error, "cannot inspect", folder);
        }
        return failure(EPERM, refusalOf(checked.error()), folder);
    }

    const FileDescriptor folder(
        ::open(socketFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return failure(errno, "cannot open", socketFolder);
    FileDescriptor listening(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!listening) return failure(errno, "cannot create a socket in", socketFolder);
    int on = 1;
    if (::setsockopt(listening.get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof(on)) != 0) {
        return failure(errno, "cannot ask for sender credentials in", socketFolder);
    }
    // A name in use is never taken over: its file may still be a running service's.
    std::string name;
    for (int attempt = 0; attempt < bindAttempts; ++attempt) {
        name = newSocketName();
        auto address = socketAddress(folder.get(), socketFolder, name);
        if (!address) return failure(ENAMETOOLONG, "cannot listen on", socketFolder / name);
        if (::bind(listening.get(), asSocketAddress(*address), sizeof(*address)) == 0) {
            struct stat status {};
            if (::fstatat(folder.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                return failure(errno, "cannot listen on", socketFolder / name);
            }
            return ReloadRequestListener(std::move(listening), socketFolder / name,
                                         SocketFile{status.st_dev, status.st_ino});
        }
        if (errno != EADDRINUSE) break;
    }
    return failure(errno, "cannot listen on", socketFolder / name);
}

std::optional<std::string> ReloadRequestListener::receive(std::chrono::milliseconds timeout) const {
    pollfd waiting{.fd = fd_.get(), .events = POLLIN, .revents = 0};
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
    ssize_t got = ::recvmsg(fd_.get(), &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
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
