/*
 * Looks up the session bus module's entry for the expected interface version and connects through
 * it, handing back the lookup's error when there is none.
 */
#include "service/DesktopAppearance.hpp"

namespace oru::service {

std::expected<std::unique_ptr<DesktopAppearance>, std::string> connectDesktopAppearance(
    const std::vector<std::filesystem::path>& locations) {
    const auto entry = sessionBusEntry<DesktopAppearanceModuleEntry>(
        locations, desktopAppearanceModuleSymbol, desktopAppearanceInterfaceVersion);
    if (!entry) return std::unexpected(entry.error());
    return (*entry)->connect(std::nullopt);
}

}  // namespace oru::service
