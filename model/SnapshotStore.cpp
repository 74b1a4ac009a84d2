#include "model/SnapshotStore.hpp"

#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/FileManager.hpp"

#include <new>

namespace oru {

std::optional<platform::URL> snapshotFileURL(const platform::FileManager& fileManager) {
    auto container = fileManager.containerURL(WidgetConfig::appGroup);
    if (!container) return std::nullopt;
    return container->appendingPathComponent(snapshotFileName);
}

QuotaSnapshot loadSnapshot(const platform::FileManager& fileManager) {
    // Without a container no file is touched; a file over the bound is never parsed.
    auto location = snapshotFileURL(fileManager);
    if (!location) return QuotaSnapshot::empty();
    try {
        auto bytes = fileManager.contentsOfFile(*location, snapshotSizeBound);
        if (!bytes) return QuotaSnapshot::empty();
        auto snapshot = decodeSnapshot(*bytes);
        if (!snapshot) return QuotaSnapshot::empty();
        return *std::move(snapshot);
    } catch (const std::bad_alloc&) {
        // A snapshot that cannot be read for want of memory is no snapshot either.
        return QuotaSnapshot::empty();
    }
}

}  // namespace oru
