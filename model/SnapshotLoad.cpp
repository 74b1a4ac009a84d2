// Loading the snapshot, apart from finding its file (SnapshotStore.cpp): loading decodes with
// the linked fast parser, which a program that only finds the file does not load at its start.

#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/SnapshotStore.hpp"
#include "platform/foundation/FileManager.hpp"

#include <new>

namespace oru {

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
