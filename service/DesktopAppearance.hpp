#pragma once

// The desktop's preferred appearance, light or dark, as the freedesktop settings portal tells
// it (the "color-scheme" key of the "org.freedesktop.appearance" namespace on the session
// bus): 1 prefers dark, 2 prefers light, 0 states no preference.
//
// Without a session bus, a portal or the key, no preference is known; nothing here fails.

#include "platform/views/Color.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace oru::service {

class DesktopAppearance {
public:
    // Connects to the user's session bus, or to the bus at `busAddress` (a D-Bus address such
    // as "unix:path=/run/user/1000/bus") when one is given.
    static DesktopAppearance connect(const std::optional<std::string>& busAddress = std::nullopt);

    DesktopAppearance(DesktopAppearance&&) noexcept;
    DesktopAppearance& operator=(DesktopAppearance&&) noexcept;
    ~DesktopAppearance();

    // The scheme the desktop prefers; none when it states no preference or cannot be asked.
    // Waits for the portal's answer for a bounded time.
    [[nodiscard]] std::optional<platform::views::ColorScheme> preferredColorScheme() const;

    // Calls `changed` from the thread's main loop (GLib's default main context) each time the
    // portal announces a new preference. One observer at a time; a later call replaces it.
    void observeChanges(std::function<void()> changed);

private:
    struct State;
    explicit DesktopAppearance(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace oru::service
