// The session bus module's exports: the desktop's appearance (service/DesktopAppearance.hpp),
// its notifications (service/outputs/DesktopNotifications.hpp) and its tray
// (service/outputs/DesktopTray.hpp).

#include "service/bus/NotificationClient.hpp"
#include "service/bus/PortalAppearance.hpp"
#include "service/bus/StatusNotifierItem.hpp"

namespace {

// Its address goes into the appearance entry below. It has no error to pass on: without a
// reachable bus the object still exists and states no preference.
std::unique_ptr<oru::service::DesktopAppearance> connectAppearance(
    const std::optional<std::string>& busAddress) {
    return oru::service::PortalAppearance::connect(busAddress);
}

std::expected<std::unique_ptr<oru::service::DesktopNotifications>, std::string>
connectNotifications(const oru::service::NotificationSender& sender,
                     const std::optional<std::string>& busAddress) {
    // An error from connecting goes to the caller unchanged; on success the pointer moves out, so
    // the caller owns the client through its interface type.
    auto client = oru::service::NotificationClient::connect(sender, busAddress);
    if (!client) return std::unexpected(client.error());
    return std::unique_ptr<oru::service::DesktopNotifications>(std::move(*client));
}

std::expected<std::unique_ptr<oru::service::DesktopTray>, std::string> connectTray(
    const oru::service::TrayIdentity& identity, const std::optional<std::string>& busAddress) {
    // Fails with the item's own message, for example when there is no bus or the item's name is
    // taken.
    auto item = oru::service::StatusNotifierItem::connect(identity, busAddress);
    if (!item) return std::unexpected(item.error());
    return std::unique_ptr<oru::service::DesktopTray>(std::move(*item));
}

}  // namespace

// C linkage keeps the symbol's name unmangled and default visibility exports it, so it can be
// looked up by name. The caller must cast the result to the entry type.
extern "C" __attribute__((visibility("default"))) const void* oru_desktop_appearance_module() {
    static const oru::service::DesktopAppearanceModuleEntry entry{
        .interfaceVersion = oru::service::desktopAppearanceInterfaceVersion,
        .connect = &connectAppearance,
    };
    return &entry;
}

extern "C" __attribute__((visibility("default"))) const void* oru_desktop_notifications_module() {
    // Static, so the returned pointer stays valid after the call, for as long as the module is
    // loaded.
    static const oru::service::DesktopNotificationsModuleEntry entry{
        .interfaceVersion = oru::service::desktopNotificationsInterfaceVersion,
        .connect = &connectNotifications,
    };
    return &entry;
}

extern "C" __attribute__((visibility("default"))) const void* oru_desktop_tray_module() {
    // Built on the first call; later calls return the same entry.
    static const oru::service::DesktopTrayModuleEntry entry{
        .interfaceVersion = oru::service::desktopTrayInterfaceVersion,
        .connect = &connectTray,
    };
    return &entry;
}
