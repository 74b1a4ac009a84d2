/*
 * Builds the candidate paths for a module and turns the first one that exists into its entry
 * pointer; only an absent file moves the search on, while a later failure ends it with an error.
 */
#include "platform/foundation/LoadableModule.hpp"

#include <dlfcn.h>

#include <system_error>

namespace oru::platform {

std::vector<std::filesystem::path> moduleLocations(const std::filesystem::path& executable,
                                                   std::string_view fileName) {
    const std::filesystem::path directory = executable.parent_path();
    // For /usr/bin/app and m.so this gives /usr/bin/m.so, then /usr/lib/app/m.so.
    return {
        directory / fileName,
        directory.parent_path() / "lib" / executable.filename() / fileName,
    };
}

std::expected<const void*, std::string> loadModuleEntry(
    const std::vector<std::filesystem::path>& locations, const char* symbol) {
    std::string tried;
    for (const std::filesystem::path& location : locations) {
        std::error_code error;
        // A path whose status cannot be read counts as absent instead of throwing.
        if (!std::filesystem::exists(location, error)) {
            tried += (tried.empty() ? "" : ", ") + location.string();
            continue;
        }
        // Never closed (see above).
        void* handle = ::dlopen(location.c_str(), RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW makes unresolved functions fail here, not at a later call.
        if (handle == nullptr) return std::unexpected(std::string(::dlerror()));
        using EntryFunction = const void* (*)();
        void* function = ::dlsym(handle, symbol);
        const void* entry =
            function != nullptr ? reinterpret_cast<EntryFunction>(function)() : nullptr;
        // A missing symbol and a null result give the same error, and the module stays loaded.
        if (entry == nullptr) {
            return std::unexpected(location.string() + " has no entry " + symbol);
        }
        return entry;
    }
    return std::unexpected("nothing at " + tried);
}

}  // namespace oru::platform
