#include "service/bus/SessionConnection.hpp"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/stat.h>

namespace oru::service {
namespace {

// Cancels a GCancellable unless disarmed (destroyed) before the deadline, so a synchronous
// GIO operation given that cancellable cannot block for longer than the deadline: connecting
// to a bus whose daemon accepts the socket but never answers the handshake would otherwise
// wait forever.
class Watchdog {
public:
    Watchdog(GCancellable* cancellable, std::chrono::milliseconds timeout)
        : thread_([this, cancellable, timeout] {
              std::unique_lock lock(mutex_);
              if (!condition_.wait_for(lock, timeout, [this] { return disarmed_; }))
                  g_cancellable_cancel(cancellable);
          }) {}
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            disarmed_ = true;
        }
        condition_.notify_one();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool disarmed_ = false;
    std::thread thread_;  // last, so it starts after the members it uses
};

// Where the session bus is, when the environment tells without GIO having to search: GIO's
// own search ends in autolaunching a bus with dbus-launch, which a widget must not do. When
// DBUS_SESSION_BUS_ADDRESS is set, GIO's shared session connection (g_bus_get) uses it;
// otherwise the socket systemd's user instance places at $XDG_RUNTIME_DIR/bus, if there is
// one, is connected to by its address. Neither: no session bus.
struct SessionBus {
    bool namedByEnvironment = false;
    std::optional<std::string> socketAddress;
};

SessionBus findSessionBus() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return {.namedByEnvironment = true};
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (!runtimeDir || *runtimeDir != '/') return {};
    std::string socket = std::string(runtimeDir) + "/bus";
    struct stat status {};
    if (::stat(socket.c_str(), &status) != 0 || !S_ISSOCK(status.st_mode)) return {};
    gchar* escaped = g_dbus_address_escape_value(socket.c_str());
    std::string address = std::string("unix:path=") + escaped;
    g_free(escaped);
    return {.socketAddress = std::move(address)};
}

// A connection to the bus at `address`, or the shared session bus when there is no address;
// nullptr when it cannot be reached within `timeout`.
GDBusConnection* openConnection(const std::optional<std::string>& address,
                                std::chrono::milliseconds timeout) {
    GCancellable* cancellable = g_cancellable_new();
    GError* error = nullptr;
    GDBusConnection* connection = nullptr;
    try {
        Watchdog watchdog(cancellable, timeout);
        if (address) {
            connection = g_dbus_connection_new_for_address_sync(
                address->c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, cancellable, &error);
        } else {
            connection = g_bus_get_sync(G_BUS_TYPE_SESSION, cancellable, &error);
        }
    } catch (const std::system_error&) {
        // No thread for the watchdog: rather no preference than an unbounded wait.
    }
    if (error) g_error_free(error);
    g_object_unref(cancellable);
    return connection;
}

}  // namespace

GDBusConnection* connectSessionBus(const std::optional<std::string>& address,
                                   std::chrono::milliseconds timeout) {
    if (address) return openConnection(address, timeout);
    const SessionBus session = findSessionBus();
    if (session.namedByEnvironment) return openConnection(std::nullopt, timeout);
    if (session.socketAddress) return openConnection(session.socketAddress, timeout);
    return nullptr;
}

}  // namespace oru::service
