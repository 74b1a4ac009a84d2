/*
 * Words a rejection as the kind's fixed phrase, followed by where the offending value sits.
 */
#include "model/SnapshotRejection.hpp"

namespace oru {

std::string_view describe(RejectionKind kind) {
    switch (kind) {
        case RejectionKind::notValidJSON: return "not valid JSON";
        case RejectionKind::numberDoesNotFit: return "number does not fit";
        case RejectionKind::wrongType: return "wrong type";
        case RejectionKind::missingKey: return "missing key";
        case RejectionKind::nullValue: return "null value";
    }
    // Reached only by a value that is none of the enumerators.
    return "rejected";
}

std::string SnapshotRejection::describe() const {
    std::string text(oru::describe(kind));
    if (kind == RejectionKind::notValidJSON) return text;
    // With an empty path, wrongType gives "wrong type at the top level".
    return text + (path.empty() ? " at the top level" : " at " + path);
}

}  // namespace oru
