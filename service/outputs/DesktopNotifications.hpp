#pragma once

// The desktop's notifications: the freedesktop notification service
// (org.freedesktop.Notifications on the session bus), which every desktop provides, reached
// through the session bus module (SessionBus.hpp), so that only a service that notifies maps
// GIO.

#include "service/outputs/SessionBus.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oru::service {

// Who sends the notifications, as the server shows it.
struct NotificationSender {
    std::string appName;       // "Oru Quota"
    std::string icon;          // an icon name of the theme
    std::string desktopEntry;  // the application's desktop entry, without ".desktop"
};

struct DesktopNotification {
    std::string summary;
    std::string body;  // plain text, a line break apart; escaped for a server that reads markup
    bool critical = false;
    // The notification this one takes the place of on the screen, by the server's id.
    std::optional<std::uint32_t> replaces;
    // Opened with the desktop's default handler when the user clicks the notification, where
    // the server offers actions.
    std::optional<std::string> url;
};

class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;

    // Hands `notification` to the server without waiting for it; `sent` is called later from
    // the main loop with the server's id for it, or none when no server took it (none on the
    // bus, an error, no answer within a few seconds).
    virtual void send(const DesktopNotification& notification,
                      std::function<void(std::optional<std::uint32_t>)> sent) = 0;

    // Calls `appeared` from the main loop each time a notification server takes its name on
    // the bus. One observer at a time.
    virtual void observeServer(std::function<void()> appeared) = 0;

    // Waits, up to `limit`, until every notification sent has been answered (calling their
    // `sent`): a service that ends, after one entry say, does not take them along unsent.
    virtual void finish(std::chrono::milliseconds limit) = 0;
};

// What the module exports under `desktopNotificationsModuleSymbol`: a function of no arguments
// returning a pointer to this (as `const void*`).
inline constexpr int desktopNotificationsInterfaceVersion = 1;
inline constexpr const char* desktopNotificationsModuleSymbol = "oru_desktop_notifications_module";
struct DesktopNotificationsModuleEntry {
    int interfaceVersion = 0;
    // Connects to the user's session bus, or to the bus at `busAddress` when one is given;
    // none, saying why, when there is no bus to connect to.
    std::expected<std::unique_ptr<DesktopNotifications>, std::string> (*connect)(
        const NotificationSender& sender, const std::optional<std::string>& busAddress) = nullptr;
};

// Loads the first session bus module found at `locations` and connects through it; fails,
// saying why in a sentence, when no module of this version can be loaded or no bus reached.
std::expected<std::unique_ptr<DesktopNotifications>, std::string> connectDesktopNotifications(
    const std::vector<std::filesystem::path>& locations, const NotificationSender& sender);

}  // namespace oru::service
