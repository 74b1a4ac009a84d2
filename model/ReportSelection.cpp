#include "model/ReportSelection.hpp"

#include "model/Freshness.hpp"
#include "model/QuotaSnapshot.hpp"
#include "model/TextEquality.hpp"

#include <algorithm>

namespace oru {
namespace {

bool isAvailable(const QuotaReport& report) {
    return canonicallyEqual(report.status, availableStatus);
}

}  // namespace

std::vector<QuotaReport> selectedReports(const QuotaSnapshot& snapshot, std::size_t limit) {
    std::vector<QuotaReport> selected;
    // Adds the available reports that `accept` lets through, in order, up to the limit.
    auto addAvailable = [&](auto accept) {
        for (const QuotaReport& report : snapshot.reports) {
            if (selected.size() >= limit) return;
            if (isAvailable(report) && accept(report)) selected.push_back(report);
        }
    };
    if (limit == 0) return selected;
    if (!snapshot.pinnedId) {
        addAvailable([](const QuotaReport&) { return true; });
        return selected;
    }
    // The first report carrying the pinned id comes first, whatever its status; no other
    // report with that id is shown. A pin that names no report shows nothing.
    const std::string& pinnedId = *snapshot.pinnedId;
    const std::vector<QuotaReport>& reports = snapshot.reports;
    auto pinned = std::find_if(reports.begin(), reports.end(), [&](const QuotaReport& report) {
        return canonicallyEqual(report.id, pinnedId);
    });
    if (pinned == reports.end()) return selected;
    selected.push_back(*pinned);
    addAvailable([&](const QuotaReport& report) { return !canonicallyEqual(report.id, pinnedId); });
    return selected;
}

platform::Date expiry(const QuotaSnapshot& snapshot, const QuotaReport& report) {
    // The earlier of the publication and the observation; the publication when they are equal
    // or the observation is unknown.
    const double observed = report.observedAt.value_or(snapshot.updatedAt);
    return staleFrom(observed < snapshot.updatedAt ? observed : snapshot.updatedAt);
}

std::string emptyMessage(const QuotaSnapshot& snapshot, platform::Date at) {
    if (!snapshot.pinnedId) return "openQuota";
    // Stale from the very moment at which the timeline places the snapshot's staleness entry:
    // the same expression, so that the two never round apart.
    if (snapshot.updatedAt > 0 && !(at < staleFrom(snapshot.updatedAt))) return "stale";
    if (!snapshot.pinNotice) return "unavailable";
    return *snapshot.pinNotice;
}

}  // namespace oru
