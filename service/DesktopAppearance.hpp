#pragma once

// The desktop's preferred appearance, as the freedesktop settings portal tells it in the
// "org.freedesktop.appearance" namespace on the session bus: light or dark by the
// "color-scheme" key (1 prefers dark, 2 prefers light, 0 states no preference), and the
// contrast by the "contrast" key (1 asks for higher contrast, 0 states no preference).
//
// The asking is in the session bus's module (SessionBus.hpp), loaded only by a service that has
// a placement following the desktop. Without a session bus, a portal or the key, no preference
// is known; nothing here fails.

#include "platform/views/Color.hpp"
#include "service/outputs/SessionBus.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::service {

class DesktopAppearance {
public:
    virtual ~DesktopAppearance() = default;

    // The scheme the desktop prefers; none when it states no preference or cannot be asked.
    // Waits for the portal's answer for a bounded time.
    [[nodiscard]] virtual std::optional<platform::views::ColorScheme> preferredColorScheme()
        const = 0;

    // The contrast the desktop asks for; none when it states no preference or cannot be asked.
    // Waits for the portal's answer for a bounded time.
    [[nodiscard]] virtual std::optional<platform::views::ColorSchemeContrast> preferredContrast()
        const = 0;

    // Calls `changed` from the thread's main loop (GLib's default main context) each time the
    // portal announces a new preference, of the scheme or of the contrast. One observer at a
    // time; a later call replaces it.
    virtual void observeChanges(std::function<void()> changed) = 0;
};

// What the module exports, under the name `desktopAppearanceModuleSymbol`, as a function of no
// arguments returning a pointer to this (as `const void*`). Both sides are built together; the
// version guards against a module left over from another build.
inline constexpr int desktopAppearanceInterfaceVersion = 2;
inline constexpr const char* desktopAppearanceModuleSymbol = "oru_desktop_appearance_module";
struct DesktopAppearanceModuleEntry {
    int interfaceVersion = 0;
    // Connects to the user's session bus, or to the bus at `busAddress` (a D-Bus address such
    // as "unix:path=/run/user/1000/bus") when one is given. Never fails: an appearance that
    // cannot reach a bus knows no preference.
    std::unique_ptr<DesktopAppearance> (*connect)(const std::optional<std::string>& busAddress) =
        nullptr;
};

// Loads the first session bus module found at `locations` (see `moduleLocations`) and connects
// to the user's session bus through it; fails, saying why in a sentence, when no module of
// this version can be loaded.
std::expected<std::unique_ptr<DesktopAppearance>, std::string> connectDesktopAppearance(
    const std::vector<std::filesystem::path>& locations);

}  // namespace oru::service
