/*
 * Looks up the tray entry in a session bus module and puts the item on the user's session bus
 * through it. A failed lookup returns its own error, before any connecting.
 */
#include "service/outputs/DesktopTray.hpp"

namespace oru::service {

std::expected<std::unique_ptr<DesktopTray>, std::string> connectDesktopTray(
    const std::vector<std::filesystem::path>& locations, const TrayIdentity& identity) {
    const auto entry = sessionBusEntry<DesktopTrayModuleEntry>(locations, desktopTrayModuleSymbol,
                                                               desktopTrayInterfaceVersion);
    if (!entry) return std::unexpected(entry.error());
    return (*entry)->connect(identity, std::nullopt);
}

}  // namespace oru::service
