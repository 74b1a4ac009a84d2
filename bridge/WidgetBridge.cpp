#include "bridge/WidgetBridge.hpp"

#include "bridge/FastParserLibrary.hpp"

#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotDecoder.hpp"
#include "model/SnapshotStore.hpp"
#include "model/WidgetConfig.hpp"

#include "platform/foundation/DefaultFileManager.hpp"

#include <sysexits.h>

namespace oru {

std::string describe(const BridgeError& error) {
    if (const auto* rejection = std::get_if<SnapshotRejection>(&error)) {
        return "not a snapshot document: " + rejection->describe();
    }
    return platform::describe(std::get<platform::Error>(error));
}

int exitStatus(const BridgeError& error) {
    constexpr int inputRefused = EX_DATAERR;
    constexpr int notStored = EX_IOERR;
    const auto* platformError = std::get_if<platform::Error>(&error);
    bool tooLarge = platformError != nullptr &&
                    platformError->domain == platform::FileError::domain &&
                    platformError->code == platform::FileError::fileReadTooLarge;
    return platformError == nullptr || tooLarge ? inputRefused : notStored;
}

std::expected<void, BridgeError> WidgetBridge::main(const Services& services) {
    // Reading stops keeping bytes one past the bound, which is enough to know the input is
    // too large, and drains the rest so the whole input is still read to its end.
    auto input = services.standardInput.readDataToEndOfFile(snapshotSizeBound + 1);
    if (!input) return std::unexpected(input.error());
    if (input->length > snapshotSizeBound) {
        return std::unexpected(platform::FileError::make(
            platform::FileError::fileReadTooLarge,
            "the snapshot document holds " + std::to_string(input->length) +
                " bytes, more than the " + std::to_string(snapshotSizeBound) + " allowed"));
    }

    // The document is only checked, with the decoder's rules and verdict but without building
    // its records; its bytes are what gets stored. The input buffer's padding spares the
    // parser a copy. A small document is left to the complete parser alone.
    static_assert(platform::PaddedBytes::padding >= parserPadding);
    const FastParser fastParser =
        input->bytes.size() >= fastParserFrom ? loadFastParser() : nullptr;
    if (auto rejected =
            validateSnapshot(fastParser, input->bytes.view(), platform::PaddedBytes::padding)) {
        return std::unexpected(std::move(*rejected));
    }

    const platform::FileManager& files = services.fileManager;
    auto location = QuotaSnapshot::fileURL(files);
    if (!location) {
        // The file manager's refusal says why there is no container (no home, or a folder that
        // is not this user's).
        auto container = files.containerURL(WidgetConfig::appGroup);
        return std::unexpected(
            container ? platform::FileError::make(platform::FileError::fileWriteNoPermission,
                                                  "no location for the snapshot file")
                      : std::move(container.error()));
    }
    // A name too long to write fails before any folder is made for it.
    if (auto named = platform::checkReplaceableName(*location); !named) {
        return std::unexpected(std::move(named.error()));
    }
    if (auto made = files.createDirectory(location->parent_path(), true); !made) {
        return std::unexpected(std::move(made.error()));
    }
    // The file is owner-only (0600) before it takes its name, so nothing is left to do by path
    // once it is stored: from here on the publish has happened.
    if (auto written = files.writeAtomically(input->bytes, *location); !written) {
        return std::unexpected(std::move(written.error()));
    }

    services.widgetCenter.reloadTimelines(WidgetConfig::widgetKind);
    return {};
}

}  // namespace oru
