#pragma once

// Reads the four snapshot records out of a parsed JSON document, for any parser's nodes.
//
// Each record reads the keys of its object in the order of its declared fields, depth first,
// and the first violation ends the whole reading: that rejection, with the path to the
// offending value, is the result.
//
// The same rules serve a caller that needs only the verdict: read with `DiscardRecords`, every
// value is checked exactly as when it is kept, but nothing is stored, so no record, text or
// list is built and the memory taken does not grow with the number of reports.

#include "model/JsonNode.hpp"
#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotRejection.hpp"

#include <array>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oru::detail {

// A record reader fills the record it is given and answers the first violation, if any.
using Rejected = std::optional<SnapshotRejection>;

// Whether the values read are stored in the records (KeepRecords) or only checked
// (DiscardRecords, which leaves every record it is given as it was).
struct KeepRecords {
    static constexpr bool keeps = true;
};
struct DiscardRecords {
    static constexpr bool keeps = false;
};
template <class Policy>
concept RecordPolicy = std::same_as<Policy, KeepRecords> || std::same_as<Policy, DiscardRecords>;

// Where a value sits in the document. Each level lives on the reader's stack and points to
// its parent, so a path costs nothing until a rejection needs it written out.
class DocumentPath {
public:
    DocumentPath() = default;

    [[nodiscard]] DocumentPath key(std::string_view name) const {
        return DocumentPath(this, name, 0);
    }
    [[nodiscard]] DocumentPath element(std::size_t position) const {
        return DocumentPath(this, {}, position);
    }

    // Such as "reports[2].windows[0].usedPct"; empty for the top level.
    [[nodiscard]] std::string text() const {
        if (parent_ == nullptr) return {};
        std::string written = parent_->text();
        if (key_.data() == nullptr) return written + "[" + std::to_string(position_) + "]";
        if (!written.empty()) written += '.';
        return written.append(key_);
    }

private:
    DocumentPath(const DocumentPath* parent, std::string_view key, std::size_t position)
        : parent_(parent), key_(key), position_(position) {}

    const DocumentPath* parent_ = nullptr;
    std::string_view key_;  // no data for a list position
    std::size_t position_ = 0;
};

inline SnapshotRejection rejectionAt(RejectionKind kind, const DocumentPath& path) {
    return SnapshotRejection{kind, path.text()};
}

// The keys of one record's object, looked up in one pass over the object and then read one
// after the other in the order of the record's table. After the first rejection every
// further read is skipped, so a record's reader is a plain list of its fields.
template <JsonNode Node, RecordPolicy Policy, std::size_t Count>
class ObjectFields {
public:
    ObjectFields(const Node& node, const DocumentPath& path,
                 const std::array<std::string_view, Count>& keys)
        : path_(path), keys_(keys) {
        if (node.kind() != JsonKind::object) {
            rejection_ = rejectionAt(RejectionKind::wrongType, path);
            return;
        }
        node.forEachField([this](std::string_view key, const Node& value) {
            for (std::size_t index = 0; index < Count; ++index) {
                if (keys_[index] == key) {
                    values_[index] = value;  // a later occurrence of a key replaces an earlier one
                    return;
                }
            }
        });
    }

    template <class Value>
    void required(std::string_view key, Value& out) {
        const std::optional<Node>& value = valueOf(key);
        if (rejection_) return;
        const DocumentPath path = path_.key(key);
        if (present(value, path)) read(*value, path, out);
    }

    // A missing key and null both read as absent.
    template <class Value>
    void optional(std::string_view key, [[maybe_unused]] std::optional<Value>& out) {
        const std::optional<Node>& value = valueOf(key);
        if (rejection_) return;
        if (!value || value->kind() == JsonKind::null) return;
        Value read_{};
        read(*value, path_.key(key), read_);
        if constexpr (Policy::keeps) {
            if (!rejection_) out = std::move(read_);
        }
    }

    // A required list whose elements `readElement` reads into place, each at its own position.
    // The list grows as its elements are read and nothing is reserved ahead: an array's count
    // says nothing about how many of its elements are records, and a 2 MB array of zeros
    // would otherwise claim hundreds of megabytes before its first element is looked at.
    template <class Element, class ElementReader>
    void list(std::string_view key, [[maybe_unused]] std::vector<Element>& out,
              ElementReader readElement) {
        const std::optional<Node>& value = valueOf(key);
        if (rejection_) return;
        const DocumentPath path = path_.key(key);
        if (!present(value, path)) return;
        if (value->kind() != JsonKind::array) {
            rejection_ = rejectionAt(RejectionKind::wrongType, path);
            return;
        }
        std::size_t position = 0;
        value->forEachElement([&](const Node& element) {
            if constexpr (Policy::keeps) {
                rejection_ = readElement(element, path.element(position), out.emplace_back());
            } else {
                // Read into a blank element that the reader leaves blank: nothing is allocated.
                Element ignored;
                rejection_ = readElement(element, path.element(position), ignored);
            }
            ++position;
            return !rejection_;
        });
    }

    // The first violation met so far, if any.
    [[nodiscard]] std::optional<SnapshotRejection> rejection() && { return std::move(rejection_); }

private:
    // Keys are read in the order of the record's table, so each read takes the next slot.
    const std::optional<Node>& valueOf([[maybe_unused]] std::string_view key) {
        assert(next_ < Count && keys_[next_] == key && "fields read out of table order");
        return values_[next_++];
    }

    // A required key must be there and must not hold null.
    bool present(const std::optional<Node>& value, const DocumentPath& path) {
        if (!value) {
            rejection_ = rejectionAt(RejectionKind::missingKey, path);
        } else if (value->kind() == JsonKind::null) {
            rejection_ = rejectionAt(RejectionKind::nullValue, path);
        }
        return !rejection_;
    }

    void read(const Node& value, const DocumentPath& path, [[maybe_unused]] std::string& out) {
        if (value.kind() != JsonKind::string) {
            rejection_ = rejectionAt(RejectionKind::wrongType, path);
            return;
        }
        if constexpr (Policy::keeps) out.assign(value.string());
    }

    void read(const Node& value, const DocumentPath& path, [[maybe_unused]] double& out) {
        if (value.kind() != JsonKind::number) {
            rejection_ = rejectionAt(RejectionKind::wrongType, path);
        } else if (auto number = value.number()) {
            if constexpr (Policy::keeps) out = *number;
        } else {
            rejection_ = rejectionAt(RejectionKind::numberDoesNotFit, path);
        }
    }

    void read(const Node& value, const DocumentPath& path, [[maybe_unused]] std::int64_t& out) {
        if (value.kind() != JsonKind::number) {
            rejection_ = rejectionAt(RejectionKind::wrongType, path);
        } else if (auto integer = value.integer()) {
            if constexpr (Policy::keeps) out = *integer;
        } else {
            rejection_ = rejectionAt(RejectionKind::numberDoesNotFit, path);
        }
    }

    const DocumentPath& path_;
    const std::array<std::string_view, Count>& keys_;
    std::array<std::optional<Node>, Count> values_;  // default-constructed: none present
    std::size_t next_ = 0;                           // the slot of the next key to be read
    std::optional<SnapshotRejection> rejection_;
};

template <JsonNode Node, RecordPolicy Policy>
Rejected readWindow(const Node& node, const DocumentPath& path, QuotaWindow& window) {
    static constexpr std::array<std::string_view, 5> keys{"id", "label", "usedPct", "remainingPct",
                                                          "resetsAt"};
    ObjectFields<Node, Policy, keys.size()> fields(node, path, keys);
    fields.required("id", window.id);
    fields.required("label", window.label);
    fields.optional("usedPct", window.usedPct);
    fields.optional("remainingPct", window.remainingPct);
    fields.optional("resetsAt", window.resetsAt);
    return std::move(fields).rejection();
}

template <JsonNode Node, RecordPolicy Policy>
Rejected readBalance(const Node& node, const DocumentPath& path, QuotaBalance& balance) {
    static constexpr std::array<std::string_view, 4> keys{"id", "label", "remaining", "unit"};
    ObjectFields<Node, Policy, keys.size()> fields(node, path, keys);
    fields.required("id", balance.id);
    fields.required("label", balance.label);
    fields.optional("remaining", balance.remaining);
    fields.required("unit", balance.unit);
    return std::move(fields).rejection();
}

template <JsonNode Node, RecordPolicy Policy>
Rejected readReport(const Node& node, const DocumentPath& path, QuotaReport& report) {
    static constexpr std::array<std::string_view, 9> keys{"id",      "hostName", "providerName",
                                                          "plan",    "status",   "fetchedAt",
                                                          "windows", "balances", "observedAt"};
    ObjectFields<Node, Policy, keys.size()> fields(node, path, keys);
    fields.required("id", report.id);
    fields.required("hostName", report.hostName);
    fields.required("providerName", report.providerName);
    fields.optional("plan", report.plan);
    fields.required("status", report.status);
    fields.optional("fetchedAt", report.fetchedAt);
    fields.list("windows", report.windows, readWindow<Node, Policy>);
    fields.list("balances", report.balances, readBalance<Node, Policy>);
    fields.optional("observedAt", report.observedAt);
    return std::move(fields).rejection();
}

// Reads the snapshot into `snapshot` when kept; the first violation, if any.
template <JsonNode Node, RecordPolicy Policy>
Rejected readSnapshotInto(const Node& root, QuotaSnapshot& snapshot) {
    static constexpr std::array<std::string_view, 6> keys{"updatedAt", "pinnedId", "reports",
                                                          "hostCount", "locale",   "pinNotice"};
    const DocumentPath top;
    ObjectFields<Node, Policy, keys.size()> fields(root, top, keys);
    fields.required("updatedAt", snapshot.updatedAt);
    fields.optional("pinnedId", snapshot.pinnedId);
    fields.list("reports", snapshot.reports, readReport<Node, Policy>);
    fields.required("hostCount", snapshot.hostCount);
    fields.optional("locale", snapshot.locale);
    fields.optional("pinNotice", snapshot.pinNotice);
    return std::move(fields).rejection();
}

template <JsonNode Node>
std::expected<QuotaSnapshot, SnapshotRejection> readSnapshot(const Node& root) {
    QuotaSnapshot snapshot;
    if (auto rejected = readSnapshotInto<Node, KeepRecords>(root, snapshot)) {
        return std::unexpected(std::move(*rejected));
    }
    return snapshot;
}

// The verdict of readSnapshot, with no record built.
template <JsonNode Node>
Rejected checkSnapshot(const Node& root) {
    QuotaSnapshot ignored;
    return readSnapshotInto<Node, DiscardRecords>(root, ignored);
}

}  // namespace oru::detail
