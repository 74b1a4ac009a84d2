#pragma once

// What the service says over the user's session bus (D-Bus): asking the desktop for its
// appearance (DesktopAppearance.hpp), sending notifications (DesktopNotifications.hpp). GDBus
// comes with GIO and the libraries GIO maps (GObject, libmount, libselinux, libffi...: about a
// megabyte), so all of it is one module, oru-session-bus.so (see LoadableModule.hpp), loaded
// only by a service that uses the bus: a bar's text service never maps it. Each use has an
// entry function of its own in the module.

#include "platform/foundation/LoadableModule.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace oru::service {

inline constexpr std::string_view sessionBusModuleName = "oru-session-bus.so";

// Who the application is on the desktop: the id of its desktop entry
// (app.oru.quota.widget.desktop), which is its icon's name too, and the entry's name.
inline constexpr std::string_view desktopApplicationId = "app.oru.quota.widget";
inline constexpr std::string_view desktopApplicationName = "Oru Quota";

// The entry of type `Entry` that the first session bus module found at `locations` exports
// under `symbol`, when it is of `version` and offers its connection; why not, in a sentence.
template <class Entry>
std::expected<const Entry*, std::string> sessionBusEntry(
    const std::vector<std::filesystem::path>& locations, const char* symbol, int version) {
    const auto loaded = platform::loadModuleEntry(locations, symbol);
    if (!loaded) return std::unexpected("no session bus module: " + loaded.error());
    const auto* entry = static_cast<const Entry*>(*loaded);
    if (entry->interfaceVersion != version || entry->connect == nullptr) {
        return std::unexpected("the session bus module is not of this version");
    }
    return entry;
}

}  // namespace oru::service
