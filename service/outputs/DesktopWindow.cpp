/*
 * Translates window anchors to and from their names through one table, and loads the window
 * module. `load` checks the module's entry before wrapping it, which is why
 * DesktopWindowModule::open can call through the pointer without a test of its own.
 */
#include "service/outputs/DesktopWindow.hpp"

#include "platform/foundation/LoadableModule.hpp"

#include <algorithm>

namespace oru::service {
namespace {

platform::Error moduleError(std::string description) {
    return platform::Error{std::string(desktopWindowErrorDomain),
                           static_cast<long>(DesktopWindowError::noModule), std::move(description)};
}

}  // namespace

std::string_view name(WindowAnchor anchor) {
    return platform::nameIn(windowAnchorNames, anchor);
}

std::optional<WindowAnchor> windowAnchorNamed(std::string_view name) {
    return platform::valueNamed(windowAnchorNames, name);
}

std::vector<std::filesystem::path> desktopWindowModuleLocations(
    const std::filesystem::path& executable) {
    return platform::moduleLocations(executable, desktopWindowModuleName);
}

Result<DesktopWindowModule> DesktopWindowModule::load(
    const std::vector<std::filesystem::path>& locations) {
    const auto loaded = platform::loadModuleEntry(locations, desktopWindowModuleSymbol);
    if (!loaded) return std::unexpected(moduleError("no window module: " + loaded.error()));
    const auto* entry = static_cast<const DesktopWindowModuleEntry*>(*loaded);
    // The entry arrives as an untyped pointer, so the version is compared first: on a mismatch
    // `open` is not even read, since another build may lay out the rest differently.
    if (entry->interfaceVersion != desktopWindowInterfaceVersion || entry->open == nullptr) {
        return std::unexpected(moduleError("the window module is not of this version"));
    }
    return DesktopWindowModule(entry);
}

}  // namespace oru::service
