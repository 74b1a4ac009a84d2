#pragma once

// Which reports a snapshot shows, when each one's data turn stale, and what the widget says
// when it shows none. QuotaSnapshot.hpp includes this header, and its members of the same
// names forward here.

#include "model/QuotaReport.hpp"
#include "platform/foundation/Date.hpp"

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace oru {

struct QuotaSnapshot;

// The status of a report whose quotas can be shown; any other status is shown as unavailable.
inline constexpr std::string_view availableStatus = "available";

// The reports the widget shows, as copies: with a pin, the first report carrying the pinned id
// followed by the other available reports; without one, every available report. Ids and the
// status "available" compare under canonical equivalence. With a limit, only the first
// `limit` of them, and only those are copied.
[[nodiscard]] std::vector<QuotaReport> selectedReports(
    const QuotaSnapshot& snapshot, std::size_t limit = std::numeric_limits<std::size_t>::max());

// The moment from which the report's data count as old: 300 seconds after the earlier of the
// snapshot's publication and the report's observation.
[[nodiscard]] platform::Date expiry(const QuotaSnapshot& snapshot, const QuotaReport& report);

// The text key for the widget's empty state at a moment: "openQuota" without a pin, "stale"
// from the snapshot's staleness moment on (updatedAt / 1000 + 300 seconds, the moment the
// timeline places an entry at), else "unavailable" or the pin notice.
[[nodiscard]] std::string emptyMessage(const QuotaSnapshot& snapshot, platform::Date at);

}  // namespace oru
