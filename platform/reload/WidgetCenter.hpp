#pragma once

// Reload requests to the widget service: how the bridge, having stored a new snapshot, asks a
// running widget to build its timeline again.
//
// On the Linux desktop a request is one datagram holding the widget kind. Every running widget
// service of the app group (pictures, windows, each in its own process) listens on a
// Unix-domain socket of its own in one folder, <runtime directory>/<app group>/reload/, named
// after its process and a random part; the request goes to each socket there. It has no
// result: when no service listens, or the runtime directory is unknown, it simply goes nowhere.

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileDescriptor.hpp"
#include "platform/foundation/UserDirectories.hpp"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace oru::platform {

// The folder where the widget services of the app group listen, or none without a runtime
// directory.
std::optional<std::filesystem::path> reloadSocketFolder(const UserDirectories& directories,
                                                        std::string_view appGroupIdentifier);

// The datagram that asks one service to show its windows again, as a second start of the
// service on the desktop does. It is no widget kind (its first byte is NUL), so a service that
// does not know it takes it for a request of another kind's, and does nothing.
inline constexpr std::string_view showWindowsRequest{"\0show-windows", 13};

// Sends `showWindowsRequest` to the sockets of the service of process `service` in the folder
// (named after it, see `ReloadRequestListener`); whether one of them took it.
bool requestShowWindows(const std::optional<std::filesystem::path>& socketFolder, pid_t service);

// At most this many entries of the folder are looked at for one request, so that a folder
// filled by mistake cannot hold the sender up.
inline constexpr std::size_t maximumReloadFolderEntries = 256;

class WidgetCenter {
public:
    WidgetCenter() = default;
    WidgetCenter(const WidgetCenter&) = delete;
    WidgetCenter& operator=(const WidgetCenter&) = delete;
    virtual ~WidgetCenter() = default;

    // Asks every running widget service to reload the timelines of every widget of this kind.
    // Returns at once and never fails.
    virtual void reloadTimelines(std::string_view kind) const = 0;
};

// Sends reload requests as datagrams to each socket in the folder, and only where the listeners
// would bind them: into a folder of this user's, in a folder of this user's, that nobody else
// can write to. Sending never waits: a listener whose queue is full has requests waiting and
// reloads anyway. A socket that nobody listens on any more (its service was killed) is removed;
// any other file in the folder is left alone.
class SocketWidgetCenter final : public WidgetCenter {
public:
    explicit SocketWidgetCenter(std::optional<std::filesystem::path> socketFolder);
    void reloadTimelines(std::string_view kind) const override;

private:
    std::optional<std::filesystem::path> socketFolder_;
};

// The widget service's side: its own socket in the folder, which reload requests arrive on.
// Requests from other users are dropped. The socket file is removed when the listener goes,
// unless it was replaced since.
class ReloadRequestListener {
public:
    // Binds a socket under a new name in the folder, creating the folder and its parent
    // (owner-only) when needed. A folder or parent that is no directory of this user's, or that
    // others can write to, is refused.
    static Result<ReloadRequestListener> bind(const std::filesystem::path& socketFolder);

    ReloadRequestListener(ReloadRequestListener&& other) noexcept;
    ReloadRequestListener& operator=(ReloadRequestListener&& other) noexcept;
    ReloadRequestListener(const ReloadRequestListener&) = delete;
    ReloadRequestListener& operator=(const ReloadRequestListener&) = delete;
    ~ReloadRequestListener();

    // Waits up to `timeout` for one request and returns it: the widget kind to reload, or
    // `showWindowsRequest`; none when the time ran out or the datagram was not an acceptable
    // request.
    [[nodiscard]] std::optional<std::string> receive(std::chrono::milliseconds timeout) const;

    // The descriptor to wait on alongside others.
    [[nodiscard]] int fileDescriptor() const { return fd_.get(); }
    // The bound socket's file.
    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    // Which file the bound socket is, so that only that one is ever removed.
    struct SocketFile {
        dev_t device = 0;
        ino_t inode = 0;
    };

    ReloadRequestListener(FileDescriptor fd, std::filesystem::path path, SocketFile file);
    // Closes the socket and removes its file; nothing once moved from.
    void unbind();

    FileDescriptor fd_;
    std::filesystem::path path_;
    SocketFile file_;
};

}  // namespace oru::platform
