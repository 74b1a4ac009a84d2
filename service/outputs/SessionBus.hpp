#pragma once

// What the service says over the user's session bus (D-Bus): asking the desktop for its
// appearance (DesktopAppearance.hpp), sending notifications (DesktopNotifications.hpp). GDBus
// comes with GIO and the libraries GIO maps (GObject, libmount, libselinux, libffi...: about a
// megabyte), so all of it is one module, oru-session-bus.so (see LoadableModule.hpp), loaded
// only by a service that uses the bus: a bar's text service never maps it. Each use has an
// entry function of its own in the module.

#include <string_view>

namespace oru::service {

inline constexpr std::string_view sessionBusModuleName = "oru-session-bus.so";

}  // namespace oru::service
