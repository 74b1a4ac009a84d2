#pragma once

// Reload requests to the widget service: how the bridge, having stored a new snapshot, asks a
// running widget to build its timeline again.
//
// On the Linux desktop a request is one datagram holding the widget kind, sent to a
// Unix-domain socket that the widget service listens on:
// <runtime directory>/<app group>/widget-reload.socket. The request has no result: when no
// service listens, or the runtime directory is unknown, it simply goes nowhere.

#include "platform/foundation/Error.hpp"
#include "platform/foundation/UserDirectories.hpp"

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace oru::platform {

// Where the widget service of the app group listens, or none without a runtime directory.
std::optional<std::filesystem::path> reloadSocketPath(const UserDirectories& directories,
                                                      std::string_view appGroupIdentifier);

class WidgetCenter {
public:
    WidgetCenter() = default;
    WidgetCenter(const WidgetCenter&) = delete;
    WidgetCenter& operator=(const WidgetCenter&) = delete;
    virtual ~WidgetCenter() = default;

    // Asks the widget service to reload the timelines of every widget of this kind. Returns at
    // once and never fails.
    virtual void reloadTimelines(std::string_view kind) const = 0;
};

// Sends reload requests as datagrams to the service's socket, and only where the listener
// would bind it: into a directory of this user's that nobody else can write to.
class SocketWidgetCenter final : public WidgetCenter {
public:
    explicit SocketWidgetCenter(std::optional<std::filesystem::path> socketPath);
    void reloadTimelines(std::string_view kind) const override;

private:
    std::optional<std::filesystem::path> socketPath_;
};

// The widget service's side: the socket that reload requests arrive on. Requests from other
// users are dropped. The socket file is removed when the listener goes, unless another
// listener has taken its name over since.
class ReloadRequestListener {
public:
    // Binds the socket, creating its directory (owner-only) when needed and replacing a socket
    // left behind by an earlier listener. A directory that is no directory of this user's, or
    // that others can write to, is refused.
    static Result<ReloadRequestListener> bind(const std::filesystem::path& socketPath);

    ReloadRequestListener(ReloadRequestListener&& other) noexcept;
    ReloadRequestListener& operator=(ReloadRequestListener&& other) noexcept;
    ReloadRequestListener(const ReloadRequestListener&) = delete;
    ReloadRequestListener& operator=(const ReloadRequestListener&) = delete;
    ~ReloadRequestListener();

    // Waits up to `timeout` for one request and returns the kind it names; none when the time
    // ran out or the datagram was not an acceptable request.
    [[nodiscard]] std::optional<std::string> receive(std::chrono::milliseconds timeout) const;

    // The descriptor to wait on alongside others.
    [[nodiscard]] int fileDescriptor() const { return fd_; }
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    // Which file the bound socket is, so that only that one is ever removed.
    struct SocketFile {
        dev_t device = 0;
        ino_t inode = 0;
    };

    ReloadRequestListener(int fd, std::filesystem::path path, SocketFile file);
    void release();

    int fd_ = -1;
    std::filesystem::path path_;
    SocketFile file_;
};

}  // namespace oru::platform
