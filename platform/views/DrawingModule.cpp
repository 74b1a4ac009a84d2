/*
 * Gets a drawing out of a separately loaded module: finds the module's entry, checks it, then lets
 * the entry's own function create the drawing. Failures up to that check share one domain and code
 * and differ only in their text; an error from the entry's function is passed on unchanged.
 */
#include "platform/views/DrawingModule.hpp"

#include "platform/foundation/LoadableModule.hpp"

#include <string>

namespace oru::platform::views {

Result<std::unique_ptr<Drawing>> loadDrawing(const std::vector<std::filesystem::path>& locations) {
    const auto failure = [](std::string description) {
        return std::unexpected(Error{std::string(drawingErrorDomain),
                                     static_cast<long>(DrawingError::noModule),
                                     std::move(description)});
    };
    const auto loaded = loadModuleEntry(locations, drawingModuleSymbol);
    if (!loaded) return failure("no drawing module: " + loaded.error());
    const auto* entry = static_cast<const DrawingModuleEntry*>(*loaded);
    // The version is compared first, because an entry of another version may not have a usable
    // `load` in this place.
    if (entry->interfaceVersion != drawingInterfaceVersion || entry->load == nullptr) {
        return failure("the drawing module is not of this version");
    }
    return entry->load();
}

}  // namespace oru::platform::views
