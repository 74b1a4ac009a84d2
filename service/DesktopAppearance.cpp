#include "service/DesktopAppearance.hpp"

#include "platform/foundation/LoadableModule.hpp"

namespace oru::service {

std::expected<std::unique_ptr<DesktopAppearance>, std::string> connectDesktopAppearance(
    const std::vector<std::filesystem::path>& locations) {
    const auto loaded = platform::loadModuleEntry(locations, desktopAppearanceModuleSymbol);
    if (!loaded) return std::unexpected("no session bus module: " + loaded.error());
    const auto* entry = static_cast<const DesktopAppearanceModuleEntry*>(*loaded);
    if (entry->interfaceVersion != desktopAppearanceInterfaceVersion || entry->connect == nullptr)
        return std::unexpected("the session bus module is not of this version");
    return entry->connect(std::nullopt);
}

}  // namespace oru::service
