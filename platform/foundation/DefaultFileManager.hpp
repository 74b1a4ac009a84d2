#pragma once

// The file manager of a Linux desktop: app-group containers are directories named after the
// group inside the user's data directory, owned by the user and not writable by others; files
// are written through a temporary file in the same directory, locked while it exists, synced,
// then renamed over the target, and the directory is synced after the rename. Directories are
// created owner-only (0700) and always usable by their owner, whatever the file-creation mask.

#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/UserDirectories.hpp"

namespace oru::platform {

// All bytes of the regular file at `path`, read as DefaultFileManager::contentsOfFile reads:
// opened without blocking (a FIFO in its place cannot stall the reader) and examined before
// anything is read, so a directory, FIFO or device fails; more than `maxLength` bytes fail with
// `FileError::fileReadTooLarge`, and no more than `maxLength` + 1 bytes are read.
[[nodiscard]] Result<std::string> contentsOfRegularFile(const std::filesystem::path& path,
                                                        std::size_t maxLength);

// Whether a file written in one step has reached the disk before it takes the target's name,
// and the new name before the write returns (`synced`), or both may still be in the system's
// cache (`cached`). Readers find the complete previous file or the complete new one either way;
// only after a crash of the system can a `cached` file be found empty or torn, or the previous
// file be found in its place.
enum class Durability { synced, cached };

// Replaces the file at `path` with `bytes` as DefaultFileManager::writeAtomically does, made
// as durable as `durability` says.
[[nodiscard]] Result<void> replaceFile(std::string_view bytes, const std::filesystem::path& path,
                                       Durability durability);

// Whether replaceFile can name the files it makes for `target`: the longest path it hands the
// system (its temporary file's) within PATH_MAX, and every name in it within NAME_MAX.
// Otherwise it fails with ENAMETOOLONG, as the write would; checked before the target's folders
// are created, it keeps a write that cannot succeed from leaving new folders behind.
[[nodiscard]] Result<void> checkReplaceableName(const std::filesystem::path& target);

class DefaultFileManager final : public FileManager {
public:
    explicit DefaultFileManager(UserDirectories directories);

    [[nodiscard]] Result<std::filesystem::path> containerURL(
        std::string_view appGroupIdentifier) const override;
    [[nodiscard]] Result<void> createDirectory(const std::filesystem::path& path,
                                               bool withIntermediateDirectories) const override;
    [[nodiscard]] Result<std::string> contentsOfFile(const std::filesystem::path& path,
                                                     std::size_t maxLength) const override;
    [[nodiscard]] Result<void> writeAtomically(std::string_view bytes,
                                               const std::filesystem::path& path) const override;
    [[nodiscard]] Result<void> setPosixPermissions(
        mode_t permissions, const std::filesystem::path& path) const override;

private:
    UserDirectories directories_;
};

}  // namespace oru::platform
