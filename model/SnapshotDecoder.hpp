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

namespace simdjson {
class implementation;
}  // namespace simdjson

namespace oru {

inline constexpr std::size_t maximumNesting = 1024;

// The library behind the fast parser, as a program reaches it: linkedFastParser() when the
// library is linked into the program, or what a program that loads it when needed found.
// Null for no fast parser: the complete parser then decides every document, with the same
// verdict.
using FastParser = const simdjson::implementation*;

// The library linked into the program. Kept apart from the rest of the decoder, so that a
// program that never calls it, nor the functions below that use it, need not load the library
// at its start.
FastParser linkedFastParser();

// When at least this many readable bytes follow the document in memory (their contents do not
// matter), the parser reads it where it lies; otherwise it reads a copy.
inline constexpr std::size_t parserPadding = 64;

// With the linked fast parser, or with the one given.
std::expected<QuotaSnapshot, SnapshotRejection> decodeSnapshot(std::string_view document,
                                                               std::size_t readablePadding = 0);
std::expected<QuotaSnapshot, SnapshotRejection> decodeSnapshot(FastParser library,
                                                               std::string_view document,
                                                               std::size_t readablePadding = 0);

// The verdict of decodeSnapshot without its records: none when the document reads as a
// snapshot, else the very rejection that decodeSnapshot gives. Builds no record, so the memory
// it takes beyond the parse does not grow with the number of reports.
std::optional<SnapshotRejection> validateSnapshot(std::string_view document,
                                                  std::size_t readablePadding = 0);
std::optional<SnapshotRejection> validateSnapshot(FastParser library, std::string_view document,
                                                  std::size_t readablePadding = 0);

namespace detail {

// The two parsers behind decodeSnapshot. The fast one handles nearly every document; it
// refuses (none) the few valid ones holding numbers beyond 64-bit integers or beyond the
// double range, or a hostCount with a fraction or an exponent that it would round to a whole
// number, and then the complete one, which keeps every number's text, decides.
// Exposed so that tests can check the two read every document alike, and that validating
// with each gives the verdict of decoding with it.
// The ones without a library use the linked one; a null library refuses every document.
std::optional<std::expected<QuotaSnapshot, SnapshotRejection>> decodeWithFastParser(
    std::string_view document, std::size_t readablePadding = 0);
std::optional<std::expected<QuotaSnapshot, SnapshotRejection>> decodeWithFastParser(
    FastParser library, std::string_view document, std::size_t readablePadding = 0);
std::expected<QuotaSnapshot, SnapshotRejection> decodeWithCompleteParser(std::string_view document);
std::optional<std::optional<SnapshotRejection>> validateWithFastParser(
    std::string_view document, std::size_t readablePadding = 0);
std::optional<std::optional<SnapshotRejection>> validateWithFastParser(
    FastParser library, std::string_view document, std::size_t readablePadding = 0);
std::optional<SnapshotRejection> validateWithCompleteParser(std::string_view document);

}  // namespace detail
}  // namespace oru
