#include "model/SnapshotStore.hpp"

#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/FileManager.hpp"

#include <new>

namespace oru {

std::optional<platform::URL> QuotaSnapshot::fileURL(const platform::FileManager& fileManager) {
    auto container = fileManager.containerURL(WidgetConfig::appGroup);
    if (!container) return std::nullopt;
    return container->appendingPathComponent(snapshotFileName);
}

QuotaSnapshot QuotaSnapshot::load(const platform::FileManager& fileManager) {
    // Without a container no file is touched; a file over the bound is never parsed.
    auto location = fileURL(fileManager);
    if (!location) return empty();
    try {
        auto bytes = fileManager.contentsOfFile(*location, snapshotSizeBound);
        if (!bytes) return empty();
        auto snapshot = decodeSnapshot(*bytes);
        if (!snapshot) return empty();
        return *std::move(snapshot);
    } catch (const std::bad_alloc&) {
        // A snapshot that cannot be read for want of memory is no snapshot either.
        return empty();
    }
}

}  // namespace oru
