/*
 * Stands in for the platform's file manager where the code under test must stay off the disk.
 * Asking for the container is answered with an error but does not fail the test; the other
 * overrides record a failure and then report success.
 */
#pragma once

// A file manager without any container that fails the test when a file is touched.

#include "platform/foundation/FileManager.hpp"

#include <gtest/gtest.h>

namespace oru::testing {

class UntouchableFileManager final : public platform::FileManager {
public:
    // The caller sees fileWriteNoPermission, so its path for a missing container can be tested.
    platform::Result<std::filesystem::path> containerURL(std::string_view) const override {
        return std::unexpected(
            platform::FileError::make(platform::FileError::fileWriteNoPermission, "no container"));
    }
    platform::Result<void> createDirectory(const std::filesystem::path&, bool) const override {
        // ADD_FAILURE does not stop the test, so a result must still be returned.
        ADD_FAILURE() << "directory created";
        return {};
    }
    platform::Result<std::string> contentsOfFile(const std::filesystem::path&,
                                                 std::size_t) const override {
        ADD_FAILURE() << "file read";
        return std::string();
    }
    platform::Result<void> writeAtomically(std::string_view,
                                           const std::filesystem::path&) const override {
        ADD_FAILURE() << "file written";
        return {};
    }
    platform::Result<void> setPosixPermissions(mode_t,
                                               const std::filesystem::path&) const override {
        ADD_FAILURE() << "permissions set";
        return {};
    }
};

}  // namespace oru::testing
