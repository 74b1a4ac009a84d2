#pragma once

// The fast parser's library, loaded by the bridge only when a document is large enough to need
// it. Loading it, and the C++ runtime that it brings along, costs every start several
// milliseconds, more than the complete parser (linked in) takes for a small document; for a
// large one the fast parser repays it many times over.

#include "model/SnapshotDecoder.hpp"

#include <cstddef>

namespace oru {

// From this size on, a document is checked by the fast parser.
inline constexpr std::size_t fastParserFrom = std::size_t{64} << 10U;

// The library, loaded on the first call and kept for the rest of the process; null when it
// cannot be loaded, and then the complete parser decides, with the same verdict.
FastParser loadFastParser();

}  // namespace oru
