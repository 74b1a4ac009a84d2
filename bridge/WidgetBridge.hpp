#pragma once

// The bridge's one operation: read a snapshot document from standard input, check it, store
// its bytes unchanged as the snapshot file with owner-only permissions, and ask the widget
// service to reload the widget's timelines.

#include "model/SnapshotRejection.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/reload/WidgetCenter.hpp"

#include <expected>
#include <string>
#include <variant>

namespace oru {

// What ends a bridge run: the reader's rejection of the document, or an error of the file
// services that read the input and write the snapshot, among them the two the bridge raises
// itself (an input too large, a container it will not use).
using BridgeError = std::variant<SnapshotRejection, platform::Error>;

// One line for a person, naming the domain and code of a platform error.
std::string describe(const BridgeError& error);

// The process exit status for a failed run: 65 when the input was refused (too large or not
// a snapshot document), 74 when it could not be stored.
int exitStatus(const BridgeError& error);

struct WidgetBridge {
    // The outside world, as the bridge reaches it.
    struct Services {
        const platform::FileHandle& standardInput;
        const platform::FileManager& fileManager;
        const platform::WidgetCenter& widgetCenter;
    };

    // Runs every step in order and stops at the first failure, returning its error. The
    // stored file is untouched by every failure before the write completes.
    static std::expected<void, BridgeError> main(const Services& services);
};

}  // namespace oru
