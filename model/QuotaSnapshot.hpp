#pragma once

#include "model/QuotaReport.hpp"
#include "model/ReportSelection.hpp"
#include "model/SnapshotStore.hpp"
#include "platform/foundation/Date.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace oru {

// Everything the widget shows: the reports the host application gathered, which one the user
// pinned, and the display settings. A plain value; copies share nothing.
struct QuotaSnapshot {
    double updatedAt = 0;                 // publication, milliseconds since 1970 (UTC)
    std::optional<std::string> pinnedId;  // the pinned report's id
    std::vector<QuotaReport> reports;     // in the writer's order
    std::int64_t hostCount = 0;           // as the writer counts hosts; carried, not used
    std::optional<std::string> locale;    // language of the widget's texts
    std::optional<std::string> pinNotice = std::nullopt;  // message when the pin can't be shown

    // The snapshot that stands for "no data": published at 0, nothing pinned, no reports.
    // Made once, safely under concurrent first use; every caller receives its own copy.
    static QuotaSnapshot empty();

    // The store's and the selection's operations, as members for the callers' convenience.
    // Each forwards to the function that says what it does: snapshotFileURL and loadSnapshot
    // (SnapshotStore.hpp), selectedReports, expiry and emptyMessage (ReportSelection.hpp).
    // They are inline so that a program that only stores snapshots, like the bridge, links
    // nothing of the selection.
    static std::optional<std::filesystem::path> fileURL(const platform::FileManager& fileManager) {
        return snapshotFileURL(fileManager);
    }
    static QuotaSnapshot load(const platform::FileManager& fileManager) {
        return loadSnapshot(fileManager);
    }
    [[nodiscard]] std::vector<QuotaReport> selectedReports(
        std::size_t limit = std::numeric_limits<std::size_t>::max()) const {
        return oru::selectedReports(*this, limit);
    }
    [[nodiscard]] platform::Date expiry(const QuotaReport& report) const {
        return oru::expiry(*this, report);
    }
    [[nodiscard]] std::string emptyMessage(platform::Date at) const {
        return oru::emptyMessage(*this, at);
    }

    friend bool operator==(const QuotaSnapshot&, const QuotaSnapshot&) = default;
};

}  // namespace oru
