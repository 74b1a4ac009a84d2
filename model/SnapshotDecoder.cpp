#include "model/SnapshotDecoder.hpp"

#include "model/JsonTape.hpp"
#include "model/RecordReader.hpp"

#include <simdjson.h>

#include <cmath>

namespace oru {
namespace detail {
namespace {

// A value of simdjson's document tree as the record reader sees it.
class SimdjsonNode {
public:
    explicit SimdjsonNode(simdjson::dom::element element)
        : element_(element), type_(element.type()) {}

    [[nodiscard]] JsonKind kind() const {
        switch (type_) {
            case simdjson::dom::element_type::OBJECT: return JsonKind::object;
            case simdjson::dom::element_type::ARRAY: return JsonKind::array;
            case simdjson::dom::element_type::STRING: return JsonKind::string;
            case simdjson::dom::element_type::INT64:
            case simdjson::dom::element_type::UINT64:
            case simdjson::dom::element_type::DOUBLE: return JsonKind::number;
            case simdjson::dom::element_type::BOOL: return JsonKind::boolean;
            case simdjson::dom::element_type::NULL_VALUE: return JsonKind::null;
        }
        return JsonKind::null;
    }

    [[nodiscard]] std::string_view string() const { return element_.get_string().value_unsafe(); }

    // simdjson refuses numbers beyond the double range, so every number it gives fits.
    [[nodiscard]] std::optional<double> number() const {
        switch (type_) {
            case simdjson::dom::element_type::INT64:
                return static_cast<double>(element_.get_int64().value_unsafe());
            case simdjson::dom::element_type::UINT64:
                return static_cast<double>(element_.get_uint64().value_unsafe());
            default: return element_.get_double().value_unsafe();
        }
    }

    // A number kept as a double reaches here only with a fraction, which it then had as
    // written too: whole doubles go to the complete parser (see hostCountRoundedToWhole).
    [[nodiscard]] std::optional<std::int64_t> integer() const {
        switch (type_) {
            case simdjson::dom::element_type::INT64: return element_.get_int64().value_unsafe();
            case simdjson::dom::element_type::UINT64: return std::nullopt;
            default: return wholeNumber(element_.get_double().value_unsafe());
        }
    }

    template <class Visitor>
    void forEachField(Visitor&& visit) const {
        // Held in a named value: the result object that get_object() returns is a temporary.
        const simdjson::dom::object object = element_.get_object().value_unsafe();
        for (auto field : object) {
            visit(field.key, SimdjsonNode(field.value));
        }
    }

    template <class Visitor>
    void forEachElement(Visitor&& visit) const {
        const simdjson::dom::array array = element_.get_array().value_unsafe();
        for (auto element : array) {
            if (!visit(SimdjsonNode(element))) return;
        }
    }

private:
    simdjson::dom::element element_;
    simdjson::dom::element_type type_;
};

static_assert(JsonNode<SimdjsonNode>);
static_assert(JsonNode<JsonTape::Node>);

// Whether the document's hostCount, the one integer field, is a number that simdjson kept as a
// whole double. simdjson keeps a number written with a fraction or an exponent only as its
// nearest double, which can make a fraction whole ("2.0000000000000001" is 2) or move a whole
// number ("9007199254740993.0" is 9007199254740992). A double with a fraction had one as
// written, since every integer rounds to a whole double; a whole double decides nothing.
bool hostCountRoundedToWhole(simdjson::dom::element root) {
    simdjson::dom::object object;
    if (root.get(object) != simdjson::SUCCESS) return false;
    std::optional<double> rounded;
    for (auto field : object) {
        if (field.key != "hostCount") continue;  // the last occurrence counts
        rounded.reset();
        if (field.value.type() == simdjson::dom::element_type::DOUBLE) {
            rounded = field.value.get_double().value_unsafe();
        }
    }
    return rounded && std::trunc(*rounded) == *rounded;
}

}  // namespace

std::optional<std::expected<QuotaSnapshot, SnapshotRejection>> decodeWithFastParser(
    std::string_view document) {
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.allocate(document.size(), maximumNesting) != simdjson::SUCCESS ||
        parser.parse(document.data(), document.size()).get(root) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    // Whether such a hostCount is whole is for the complete parser to decide, on its digits.
    if (hostCountRoundedToWhole(root)) return std::nullopt;
    return readSnapshot(SimdjsonNode(root));
}

std::expected<QuotaSnapshot, SnapshotRejection> decodeWithCompleteParser(
    std::string_view document) {
    auto tape = JsonTape::parse(document, maximumNesting);
    if (!tape) return std::unexpected(SnapshotRejection{RejectionKind::notValidJSON, {}});
    return readSnapshot(tape->root());
}

}  // namespace detail

std::expected<QuotaSnapshot, SnapshotRejection> decodeSnapshot(std::string_view document) {
    if (auto decoded = detail::decodeWithFastParser(document)) return *std::move(decoded);
    return detail::decodeWithCompleteParser(document);
}

}  // namespace oru
