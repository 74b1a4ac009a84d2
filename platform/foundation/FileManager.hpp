#pragma once

// The file operations that the snapshot store and the bridge rely on: finding the app group's
// container, creating directories, and reading and replacing whole files.
//
// Callers receive a `const FileManager&`, so a test can hand in one rooted in a temporary
// directory or one whose operations fail on purpose.

#include <sys/types.h>
#include "platform/foundation/Error.hpp"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace oru::platform {

class FileManager {
public:
    FileManager() = default;
    FileManager(const FileManager&) = delete;
    FileManager& operator=(const FileManager&) = delete;
    virtual ~FileManager() = default;

    // The directory shared by every program of the app group, or, when it cannot be had, an
    // error (`FileError::fileWriteNoPermission`) that says why. Looking it up creates and
    // changes nothing; it may look at what is at the place, and refuses a directory that is not
    // the user's own.
    [[nodiscard]] virtual Result<std::filesystem::path> containerURL(
        std::string_view appGroupIdentifier) const = 0;

    // Creates the directory, and with `withIntermediateDirectories` every missing ancestor
    // (each prefix of the path as written), with default attributes. An existing directory is
    // success.
    [[nodiscard]] virtual Result<void> createDirectory(const std::filesystem::path& path,
                                                       bool withIntermediateDirectories) const = 0;

    // All bytes of the file. A file of more than `maxLength` bytes fails with
    // `FileError::fileReadTooLarge`, and no more than `maxLength` + 1 bytes of it are read.
    [[nodiscard]] virtual Result<std::string> contentsOfFile(const std::filesystem::path& path,
                                                             std::size_t maxLength) const = 0;

    // Replaces the file with `bytes` in one step: a reader finds the complete previous file or
    // the complete new one. Success means the new file is on the disk under its name and
    // survives a crash of the system; a failure leaves the previous file untouched, except when
    // only making the replacement durable failed, which the error says. A symbolic link at the
    // location is replaced, not followed. The new file is readable by its owner only (mode
    // 0600, whatever the file-creation mask) from before it takes the name. Auxiliary files
    // that earlier writes to the same location left behind when they were killed are removed;
    // those of writes still running are not.
    [[nodiscard]] virtual Result<void> writeAtomically(std::string_view bytes,
                                                       const std::filesystem::path& path) const = 0;

    // Sets the POSIX permission bits of the file at the location; a symbolic link is not
    // followed.
    [[nodiscard]] virtual Result<void> setPosixPermissions(
        mode_t permissions, const std::filesystem::path& path) const = 0;
};

}  // namespace oru::platform
