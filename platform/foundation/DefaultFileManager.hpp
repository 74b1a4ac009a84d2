#pragma once

// The file manager of a Linux desktop: app-group containers are directories named after the
// group inside the user's data directory, and files are written through a temporary file in
// the same directory, synced, then renamed over the target.

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/UserDirectories.hpp"

namespace platform {

class DefaultFileManager final : public FileManager {
public:
    explicit DefaultFileManager(UserDirectories directories);

    [[nodiscard]] std::optional<URL> containerURL(
        std::string_view appGroupIdentifier) const override;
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

}  // namespace platform
