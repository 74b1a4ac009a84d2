#pragma once

// The file manager of a Linux desktop: app-group containers are directories named after the
// group inside the user's data directory, owned by the user and not writable by others; files
// are written through a temporary file in the same directory, locked while it exists, synced,
// then renamed over the target. Directories are created owner-only (0700) and always usable by
// their owner, whatever the file-creation mask.

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/UserDirectories.hpp"

namespace oru::platform {

// All bytes of the regular file at `path`, read as DefaultFileManager::contentsOfFile reads:
// opened without blocking (a FIFO in its place cannot stall the reader) and examined before
// anything is read, so a directory, FIFO or device fails; more than `maxLength` bytes fail with
// `CocoaError::fileReadTooLarge`, and no more than `maxLength` + 1 bytes are read.
[[nodiscard]] Result<std::string> contentsOfRegularFile(const std::filesystem::path& path,
                                                        std::size_t maxLength);

class DefaultFileManager final : public FileManager {
public:
    explicit DefaultFileManager(UserDirectories directories);

    [[nodiscard]] Result<URL> containerURL(std::string_view appGroupIdentifier) const override;
    [[nodiscard]] Result<void> createDirectory(const URL& url,
                                               bool withIntermediateDirectories) const override;
    [[nodiscard]] Result<std::string> contentsOfFile(const URL& url,
                                                     std::size_t maxLength) const override;
    [[nodiscard]] Result<void> writeAtomically(std::string_view bytes,
                                               const URL& url) const override;
    [[nodiscard]] Result<void> setPosixPermissions(mode_t permissions,
                                                   const URL& url) const override;

private:
    UserDirectories directories_;
};

}  // namespace oru::platform
