#include "model/SnapshotDecoder.hpp"

#include "model/JsonTape.hpp"
#include "model/RecordReader.hpp"
#include "platform/foundation/PaddedBytes.hpp"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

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

static_assert(parserPadding == simdjson::SIMDJSON_PADDING);

constexpr std::size_t roundedUpTo64(std::size_t length) {
    return (length + 63) / 64 * 64;
}

// From this size on, a document's work buffers are worth taking in huge pages.
constexpr std::size_t largeDocument = std::size_t{256} << 10U;

// One document parsed by simdjson, without copying it when it is followed by enough readable
// bytes (into a padded copy otherwise).
//
// The parser's three work buffers (the structural index, the tape and the unescaped texts)
// are sized for the worst case, several times the document, but only touched as far as the
// document needs. For a large document they are taken here in huge pages instead of from the
// heap, which turns the thousand or so page faults of a 2 MB document into a few.
class SimdjsonParse {
public:
    SimdjsonParse(FastParser library, std::string_view document, std::size_t readablePadding) {
        if (library == nullptr) {
            error_ = simdjson::UNINITIALIZED;
            return;
        }
        const std::size_t length = document.size();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(document.data());
        if (readablePadding < parserPadding) {
            copy_ = platform::PaddedBytes(length);
            if (length > 0) std::memcpy(copy_.data(), document.data(), length);
            copy_.resize(length);
            bytes = reinterpret_cast<const std::uint8_t*>(copy_.data());
        }
        // As the library's own parser allocates: never for less than its minimal capacity.
        const std::size_t capacity =
            std::max<std::size_t>(length, simdjson::dom::MINIMAL_DOCUMENT_CAPACITY);
        error_ =
            library->create_dom_parser_implementation(capacity, maximumNesting, implementation_);
        if (error_ != simdjson::SUCCESS) return;
        if (capacity < largeDocument) {
            // The library's own buffers, from the heap.
            error_ = document_.allocate(capacity);
        } else {
            // The same sizes as the library's own (dom_parser_implementation::set_capacity and
            // document::allocate); the library's structural index is dropped before use.
            structurals_ =
                platform::HugePageMemory((roundedUpTo64(capacity) + 2 + 7) * sizeof(std::uint32_t));
            tape_ = platform::HugePageMemory(roundedUpTo64(capacity + 3) * sizeof(std::uint64_t));
            strings_ = platform::HugePageMemory(roundedUpTo64(5 * capacity / 3 + parserPadding));
            implementation_->structural_indexes.reset(
                static_cast<std::uint32_t*>(structurals_.data()));
            document_.tape.reset(static_cast<std::uint64_t*>(tape_.data()));
            document_.string_buf.reset(static_cast<std::uint8_t*>(strings_.data()));
            borrowed_ = true;
        }
        if (error_ == simdjson::SUCCESS) error_ = implementation_->parse(bytes, length, document_);
        if (error_ == simdjson::SUCCESS) root_ = document_.root();
    }

    SimdjsonParse(const SimdjsonParse&) = delete;
    SimdjsonParse& operator=(const SimdjsonParse&) = delete;

    // The borrowed buffers go back to their owners here, not to the library's delete[].
    ~SimdjsonParse() {
        if (!borrowed_) return;
        (void)implementation_->structural_indexes.release();
        (void)document_.tape.release();
        (void)document_.string_buf.release();
    }

    // The document's root, or none when the library refuses the document.
    [[nodiscard]] std::optional<simdjson::dom::element> root() const {
        if (error_ != simdjson::SUCCESS) return std::nullopt;
        return root_;
    }

private:
    platform::PaddedBytes copy_;
    platform::HugePageMemory structurals_;
    platform::HugePageMemory tape_;
    platform::HugePageMemory strings_;
    std::unique_ptr<simdjson::internal::dom_parser_implementation> implementation_;
    simdjson::dom::document document_;
    simdjson::error_code error_ = simdjson::SUCCESS;
    simdjson::dom::element root_;
    bool borrowed_ = false;  // whether the work buffers above are lent to the library
};

// The root of a document that the fast parser decides on, or none when it refuses it.
template <class Read>
auto withFastParser(FastParser library, std::string_view document, std::size_t readablePadding,
                    Read read)
    -> std::optional<decltype(read(SimdjsonNode(simdjson::dom::element())))> {
    const SimdjsonParse parse(library, document, readablePadding);
    const std::optional<simdjson::dom::element> root = parse.root();
    if (!root) return std::nullopt;
    // Whether such a hostCount is whole is for the complete parser to decide, on its digits.
    if (hostCountRoundedToWhole(*root)) return std::nullopt;
    return read(SimdjsonNode(*root));
}

}  // namespace

std::optional<std::expected<QuotaSnapshot, SnapshotRejection>> decodeWithFastParser(
    FastParser library, std::string_view document, std::size_t readablePadding) {
    return withFastParser(library, document, readablePadding,
                          [](const SimdjsonNode& root) { return readSnapshot(root); });
}

std::expected<QuotaSnapshot, SnapshotRejection> decodeWithCompleteParser(
    std::string_view document) {
    auto tape = JsonTape::parse(document, maximumNesting);
    if (!tape) return std::unexpected(SnapshotRejection{RejectionKind::notValidJSON, {}});
    return readSnapshot(tape->root());
}

std::optional<std::optional<SnapshotRejection>> validateWithFastParser(
    FastParser library, std::string_view document, std::size_t readablePadding) {
    return withFastParser(library, document, readablePadding,
                          [](const SimdjsonNode& root) { return checkSnapshot(root); });
}

std::optional<SnapshotRejection> validateWithCompleteParser(std::string_view document) {
    auto tape = JsonTape::parse(document, maximumNesting);
    if (!tape) return SnapshotRejection{RejectionKind::notValidJSON, {}};
    return checkSnapshot(tape->root());
}

}  // namespace detail

std::expected<QuotaSnapshot, SnapshotRejection> decodeSnapshot(FastParser library,
                                                               std::string_view document,
                                                               std::size_t readablePadding) {
    if (auto decoded = detail::decodeWithFastParser(library, document, readablePadding)) {
        return *std::move(decoded);
    }
    return detail::decodeWithCompleteParser(document);
}

std::optional<SnapshotRejection> validateSnapshot(FastParser library, std::string_view document,
                                                  std::size_t readablePadding) {
    if (auto verdict = detail::validateWithFastParser(library, document, readablePadding)) {
        return *std::move(verdict);
    }
    return detail::validateWithCompleteParser(document);
}

}  // namespace oru
