#include "service/outputs/DesktopTray.hpp"

#include "platform/foundation/LoadableModule.hpp"

namespace oru::service {

std::expected<std::unique_ptr<DesktopTray>, std::string> connectDesktopTray(
    const std::vector<std::filesystem::path>& locations, const TrayIdentity& identity) {
    const auto loaded = platform::loadModuleEntry(locations, desktopTrayModuleSymbol);
    if (!loaded) return std::unexpected("no session bus module: " + loaded.error());
    const auto* entry = static_cast<const DesktopTrayModuleEntry*>(*loaded);
    if (entry->interfaceVersion != desktopTrayInterfaceVersion || entry->connect == nullptr) {
        return std::unexpected("the session bus module is not of this version");
    }
    return entry->connect(identity, std::nullopt);
}

}  // namespace oru::service
