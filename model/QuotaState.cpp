#include "model/QuotaState.hpp"

#include "model/QuotaSnapshot.hpp"
#include "model/ReportSelection.hpp"

namespace oru {

bool isStale(const QuotaSnapshot& snapshot, const QuotaReport& report, platform::Date at) {
    return !(at < expiry(snapshot, report));
}

QuotaState quotaState(const QuotaSnapshot& snapshot, const QuotaReport& report, platform::Date at) {
    return quotaState(report, isStale(snapshot, report, at));
}

QuotaState quotaState(const QuotaReport& report, bool stale) {
    if (stale) return QuotaState::stale;
    // Exactly "available": a status differing in case or by a space is not. The selection
    // compares under canonical equivalence, which for this ASCII word gives the same answer.
    if (report.status != availableStatus) return QuotaState::unavailable;
    if (!report.windows.empty()) return QuotaState::windows;
    if (!report.balances.empty()) return QuotaState::balance;
    return QuotaState::noQuota;
}

bool isLow(double share) {
    return share < lowShareThreshold;
}

bool isLowPercentage(double remainingPercent) {
    return isLow(remainingPercent / QuotaWindow::fullShare);
}

}  // namespace oru
