/*
 * Looks up the notifications entry in a session bus module and connects through it, giving no
 * address so that the user's session bus is used. Lookup errors are passed on unchanged.
 */
#include "service/outputs/DesktopNotifications.hpp"

namespace oru::service {

std::expected<std::unique_ptr<DesktopNotifications>, std::string> connectDesktopNotifications(
    const std::vector<std::filesystem::path>& locations, const NotificationSender& sender) {
    const auto entry = sessionBusEntry<DesktopNotificationsModuleEntry>(
        locations, desktopNotificationsModuleSymbol, desktopNotificationsInterfaceVersion);
    if (!entry) return std::unexpected(entry.error());
    return (*entry)->connect(sender, std::nullopt);
}

}  // namespace oru::service
