#include "service/outputs/DesktopWindow.hpp"

#include <dlfcn.h>

#include <algorithm>
#include <system_error>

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
    const std::filesystem::path directory = executable.parent_path();
    return {
        directory / desktopWindowModuleName,
        directory.parent_path() / "lib" / executable.filename() / desktopWindowModuleName,
    };
}

Result<DesktopWindowModule> DesktopWindowModule::load(
    const std::vector<std::filesystem::path>& locations) {
    std::string tried;
    for (const std::filesystem::path& location : locations) {
        std::error_code error;
        if (!std::filesystem::exists(location, error)) {
            tried += (tried.empty() ? "" : ", ") + location.string();
            continue;
        }
        // Never closed: the toolkit registers types and handlers that outlive any window.
        void* handle = ::dlopen(location.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return std::unexpected(moduleError(::dlerror()));
        using EntryFunction = const DesktopWindowModuleEntry* (*)();
        void* symbol = ::dlsym(handle, desktopWindowModuleSymbol);
        const DesktopWindowModuleEntry* entry =
            symbol != nullptr ? reinterpret_cast<EntryFunction>(symbol)() : nullptr;
        if (entry == nullptr || entry->interfaceVersion != desktopWindowInterfaceVersion ||
            entry->open == nullptr) {
            return std::unexpected(
                moduleError(location.string() + " is not a window module of this version"));
        }
        return DesktopWindowModule(entry);
    }
    return std::unexpected(moduleError("no window module at " + tried));
}

}  // namespace oru::service
