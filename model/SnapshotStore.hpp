#pragma once

// Where the snapshot file lives and how large it may be. `QuotaSnapshot::fileURL()` and
// `QuotaSnapshot::load()` are the store's operations.

#include <cstddef>
#include <string_view>

namespace oru {

// The snapshot file's name, directly inside the app group's container.
inline constexpr std::string_view snapshotFileName = "quota.json";

// The largest snapshot document, in bytes, that is stored or read.
inline constexpr std::size_t snapshotSizeBound = 2'000'000;

}  // namespace oru
