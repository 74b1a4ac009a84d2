#pragma once

// What a shown report is in, decided once for everything that tells the user about it: the
// widget's column, the bar's summary, and whatever else reports on a report's quota. Exactly
// one state holds, checked in this order:
//   stale        its data are old at the moment asked, whatever they say
//   unavailable  its status is not exactly "available"
//   windows      it has a window; the first one is what it shows
//   balance      it has no window but a balance; the first one is what it shows
//   noQuota      it has neither
// And whether a remaining share counts as low: below a fifth of the whole.

#include "model/QuotaReport.hpp"
#include "platform/foundation/Date.hpp"

namespace oru {

struct QuotaSnapshot;

enum class QuotaState { stale, unavailable, windows, balance, noQuota };

// Whether a report's data count as stale at `at`: from its expiry on (ReportSelection.hpp).
[[nodiscard]] bool isStale(const QuotaSnapshot& snapshot, const QuotaReport& report,
                           platform::Date at);

// The state of a report of `snapshot` at `at`.
[[nodiscard]] QuotaState quotaState(const QuotaSnapshot& snapshot, const QuotaReport& report,
                                    platform::Date at);

// The state of a report whose staleness is already known, for a view handed it with the report.
[[nodiscard]] QuotaState quotaState(const QuotaReport& report, bool stale);

// Below this share of the whole what is left counts as low; exactly this share does not.
inline constexpr double lowShareThreshold = 0.2;

// Whether a remaining share, as a fraction of the whole (1 when nothing is used), counts as low.
// A share that is not a number does not.
[[nodiscard]] bool isLow(double share);

// Whether a window's remaining percentage counts as low: its share of a full window, the
// percentage divided by QuotaWindow::fullShare, as the meter divides it.
[[nodiscard]] bool isLowPercentage(double remainingPercent);

}  // namespace oru
