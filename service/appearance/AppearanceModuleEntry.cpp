// The appearance module's one export (service/DesktopAppearance.hpp).

#include "service/appearance/PortalAppearance.hpp"

namespace {

std::unique_ptr<oru::service::DesktopAppearance> connect(
    const std::optional<std::string>& busAddress) {
    return oru::service::PortalAppearance::connect(busAddress);
}

}  // namespace

// C linkage and default visibility keep the name findable by a symbol lookup in the loaded module.
extern "C" __attribute__((visibility("default"))) const void* oru_desktop_appearance_module() {
    // Built at the first call and shared by later ones, so the caller must not free it.
    static const oru::service::DesktopAppearanceModuleEntry entry{
        .interfaceVersion = oru::service::desktopAppearanceInterfaceVersion,
        .connect = &connect,
    };
    return &entry;
}
