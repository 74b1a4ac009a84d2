// Which reports a snapshot shows, when each one's data turn stale, and what the widget says
// when it shows none.

#include "model/Freshness.hpp"
#include "model/QuotaSnapshot.hpp"
#include "model/TextEquality.hpp"

#include <algorithm>

namespace oru {
namespace {

constexpr std::string_view availableStatus = "available";

bool isAvailable(const QuotaReport& report) {
    return canonicallyEqual(report.status, availableStatus);
}

}  // namespace

std::vector<QuotaReport> QuotaSnapshot::selectedReports(std::size_t limit) const {
    std::vector<QuotaReport> selected;
    // Adds the available reports that `accept` lets through, in order, up to the limit.
    auto addAvailable = [&](auto accept) {
        for (const QuotaReport& report : reports) {
            if (selected.size() >= limit) return;
            if (isAvailable(report) && accept(report)) selected.push_back(report);
        }
    };
    if (limit == 0) return selected;
    if (!pinnedId) {
        addAvailable([](const QuotaReport&) { return true; });
        return selected;
    }
    // The first report carrying the pinned id comes first, whatever its status; no other
    // report with that id is shown. A pin that names no report shows nothing.
    auto pinned = std::find_if(reports.begin(), reports.end(), [&](const QuotaReport& report) {
        return canonicallyEqual(report.id, *pinnedId);
    });
    if (pinned == reports.end()) return selected;
    selected.push_back(*pinned);
    addAvailable([&](const QuotaReport& report) { return !canonicallyEqual(report.id, *pinnedId); });
    return selected;
}

platform::Date QuotaSnapshot::expiry(const QuotaReport& report) const {
    // The earlier of the publication and the observation; the publication when they are equal
    // or the observation is unknown.
    const double observed = report.observedAt.value_or(updatedAt);
    return staleFrom(observed < updatedAt ? observed : updatedAt);
}

std::string QuotaSnapshot::emptyMessage(platform::Date at) const {
    if (!pinnedId) return "openQuota";
    // Stale from the very moment at which the timeline places the snapshot's staleness entry:
    // the same expression, so that the two never round apart.
    if (updatedAt > 0 && !(at < staleFrom(updatedAt))) return "stale";
    if (!pinNotice) return "unavailable";
    return *pinNotice;
}

}  // namespace oru
