// The decoder with the fast parser's library linked into the program. Everything that names the
// linked library is here, apart from the decoder itself: a program that uses none of it (the
// bridge, which loads the library only for a large document) has no reference to the library
// and does not load it at its start.

#include "model/SnapshotDecoder.hpp"

#include <simdjson.h>

namespace oru {

FastParser linkedFastParser() {
    return simdjson::get_active_implementation();
}

std::expected<QuotaSnapshot, SnapshotRejection> decodeSnapshot(std::string_view document,
                                                               std::size_t readablePadding) {
    return decodeSnapshot(linkedFastParser(), document, readablePadding);
}

std::optional<SnapshotRejection> validateSnapshot(std::string_view document,
                                                  std::size_t readablePadding) {
    return validateSnapshot(linkedFastParser(), document, readablePadding);
}

namespace detail {

std::optional<std::expected<QuotaSnapshot, SnapshotRejection>> decodeWithFastParser(
    std::string_view document, std::size_t readablePadding) {
    return decodeWithFastParser(linkedFastParser(), document, readablePadding);
}

std::optional<std::optional<SnapshotRejection>> validateWithFastParser(
    std::string_view document, std::size_t readablePadding) {
    return validateWithFastParser(linkedFastParser(), document, readablePadding);
}

}  // namespace detail
}  // namespace oru
