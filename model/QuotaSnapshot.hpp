#pragma once

#include "model/QuotaReport.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/URL.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FileManager;
}

namespace oru {

// Everything the widget shows: the reports the host application gathered, which one the user
// pinned, and the display settings. A plain value; copies share nothing.
struct QuotaSnapshot {
    double updatedAt = 0;                    // publication, milliseconds since 1970 (UTC)
    std::optional<std::string> pinnedId;     // the pinned report's id
    std::vector<QuotaReport> reports;        // in the writer's order
    std::int64_t hostCount = 0;              // as the writer counts hosts; carried, not used
    std::optional<std::string> locale;       // language of the widget's texts
    std::optional<std::string> pinNotice = std::nullopt;  // message when the pin can't be shown

    // The snapshot that stands for "no data": published at 0, nothing pinned, no reports.
    // Made once, safely under concurrent first use; every caller receives its own copy.
    static QuotaSnapshot empty();

    // Where the stored snapshot lives: "quota.json" directly inside the app group's container,
    // or none when the container cannot be had.
    static std::optional<platform::URL> fileURL(const platform::FileManager& fileManager);

    // The stored snapshot, read anew on every call, or `empty()` when there is none or it
    // cannot be read, is too large or is no valid document. Never fails.
    static QuotaSnapshot load(const platform::FileManager& fileManager);

    // The reports the widget shows, as copies: with a pin, the first report carrying the pinned
    // id followed by the other available reports; without one, every available report. Ids
    // and the status "available" compare under canonical equivalence. With a limit, only the
    // first `limit` of them, and only those are copied.
    [[nodiscard]] std::vector<QuotaReport> selectedReports(
        std::size_t limit = std::numeric_limits<std::size_t>::max()) const;

    // The moment from which the report's data count as old: 300 seconds after the earlier of
    // the snapshot's publication and the report's observation.
    [[nodiscard]] platform::Date expiry(const QuotaReport& report) const;

    // The text key for the widget's empty state at a moment: "openQuota" without a pin,
    // "stale" from the snapshot's staleness moment on (updatedAt / 1000 + 300 seconds, the
    // moment the timeline places an entry at), else "unavailable" or the pin notice.
    [[nodiscard]] std::string emptyMessage(platform::Date at) const;

    friend bool operator==(const QuotaSnapshot&, const QuotaSnapshot&) = default;
};

}  // namespace oru
