#pragma once

// The stored snapshot: where the file lives, how large it may be, and reading it back.
// QuotaSnapshot.hpp includes this header, and its `fileURL` and `load` forward here.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

namespace oru::platform {
class FileManager;
}

namespace oru {

struct QuotaSnapshot;

// The snapshot file's name, directly inside the app group's container.
inline constexpr std::string_view snapshotFileName = "quota.json";

// The largest snapshot document, in bytes, that is stored or read.
inline constexpr std::size_t snapshotSizeBound = 2'000'000;

// Where the stored snapshot lives: `snapshotFileName` directly inside the app group's
// container, or none when the container cannot be had.
std::optional<std::filesystem::path> snapshotFileURL(const platform::FileManager& fileManager);

// The stored snapshot, read anew on every call, or `QuotaSnapshot::empty()` when there is none
// or it cannot be read, is too large or is no valid document. Never fails.
QuotaSnapshot loadSnapshot(const platform::FileManager& fileManager);

}  // namespace oru
