#include "service/outputs/DesktopNotifications.hpp"

#include "platform/foundation/LoadableModule.hpp"

namespace oru::service {

std::expected<std::unique_ptr<DesktopNotifications>, std::string> connectDesktopNotifications(
    const std::vector<std::filesystem::path>& locations, const NotificationSender& sender) {
    const auto loaded = platform::loadModuleEntry(locations, desktopNotificationsModuleSymbol);
    if (!loaded) return std::unexpected("no session bus module: " + loaded.error());
    const auto* entry = static_cast<const DesktopNotificationsModuleEntry*>(*loaded);
    if (entry->interfaceVersion != desktopNotificationsInterfaceVersion ||
        entry->connect == nullptr) {
        return std::unexpected("the session bus module is not of this version");
    }
    return entry->connect(sender, std::nullopt);
}

}  // namespace oru::service
