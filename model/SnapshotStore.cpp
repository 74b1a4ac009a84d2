/*
 * Builds the snapshot's path inside the app group's container, without checking that the file
 * exists.
 */
#include "model/SnapshotStore.hpp"

#include "model/QuotaSnapshot.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/foundation/FileManager.hpp"

namespace oru {

std::optional<std::filesystem::path> snapshotFileURL(const platform::FileManager& fileManager) {
    auto container = fileManager.containerURL(WidgetConfig::appGroup);
    // loadSnapshot answers this none with the empty snapshot.
    if (!container) return std::nullopt;
    return *container / snapshotFileName;
}

}  // namespace oru
