#pragma once

#include <string>
#include <string_view>

namespace oru {

// Why a snapshot document was refused.
enum class RejectionKind {
    notValidJSON,      // not one well-formed JSON value (an empty input included)
    numberDoesNotFit,  // a number outside its field's range; for hostCount also a fraction
    wrongType,   // a value of another JSON type than the field's, or a top level that is no object
    missingKey,  // a required key is not there
    nullValue,   // a required key holds null
};

// "not valid JSON", "number does not fit", "wrong type", "missing key" or "null value".
std::string_view describe(RejectionKind kind);

struct SnapshotRejection {
    RejectionKind kind;
    // Where the offending value sits: keys and list positions from the top, such as
    // "reports[2].windows[0].usedPct"; empty for the document as a whole.
    std::string path;

    // "<kind> at <path>", or the kind alone for the document as a whole.
    [[nodiscard]] std::string describe() const;

    friend bool operator==(const SnapshotRejection&, const SnapshotRejection&) = default;
};

}  // namespace oru
