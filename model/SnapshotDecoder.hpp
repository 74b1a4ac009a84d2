#pragma once

// Reading a snapshot document: bytes in, a QuotaSnapshot or the first rejection out.
//
// The document is first parsed as JSON as a whole; then the records are read depth first,
// each object's keys in the order the record declares its fields and list elements in order,
// and reading stops at the first violation. Unknown keys are ignored at every level; when a
// key occurs twice in one object, the last occurrence counts. Nothing is converted between
// JSON types. Documents nested deeper than `maximumNesting` arrays and objects are not valid
// JSON here, so that no input can exhaust the reader. The memory the reader takes grows with
// what it has read, never with what a document announces; when even that cannot be had,
// decodeSnapshot throws std::bad_alloc, which is no fault of the document.

#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotRejection.hpp"

#include <cstddef>
#include <expected>
#include <optional>
#include <string_view>

namespace oru {

inline constexpr std::size_t maximumNesting = 1024;

std::expected<QuotaSnapshot, SnapshotRejection> decodeSnapshot(std::string_view document);

namespace detail {

// The two parsers behind decodeSnapshot. The fast one handles nearly every document; it
// refuses (none) the few valid ones holding numbers beyond 64-bit integers or beyond the
// double range, or a hostCount with a fraction or an exponent that it would round to a whole
// number, and then the complete one, which keeps every number's text, decides.
// Exposed so that tests can check the two read every document alike.
std::optional<std::expected<QuotaSnapshot, SnapshotRejection>> decodeWithFastParser(
    std::string_view document);
std::expected<QuotaSnapshot, SnapshotRejection> decodeWithCompleteParser(std::string_view document);

}  // namespace detail
}  // namespace oru
