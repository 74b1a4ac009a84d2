#pragma once

// A connection to the user's session bus over GDBus, for the session bus module's clients.
//
// When DBUS_SESSION_BUS_ADDRESS is set, GIO's shared session connection is used; otherwise the
// socket that systemd's user instance places at $XDG_RUNTIME_DIR/bus, if there is one. GIO's
// own search would end in autolaunching a bus with dbus-launch, which a widget must not do.

#include <gio/gio.h>

#include <chrono>
#include <optional>
#include <string>

namespace oru::service {

// The bus at `address` (a D-Bus address such as "unix:path=/run/user/1000/bus"), or the user's
// session bus when none is given; nullptr when there is none or it cannot be reached within
// `timeout` (a daemon that takes the connection but never answers included). The caller owns
// the reference.
[[nodiscard]] GDBusConnection* connectSessionBus(const std::optional<std::string>& address,
                                                 std::chrono::milliseconds timeout);

}  // namespace oru::service
