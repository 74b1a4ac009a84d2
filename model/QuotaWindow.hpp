#pragma once

#include "platform/foundation/Date.hpp"

#include <optional>
#include <string>

namespace oru {

// One quota window of a report: a share of use that runs down and is renewed at a moment.
struct QuotaWindow {
    static constexpr double fullShare = 100;  // percent: nothing used
    static constexpr double emptyShare = 0;   // percent: all used

    std::string id;                       // identifies the window within its report
    std::string label;                    // display label
    std::optional<double> usedPct;        // share used, in percent
    std::optional<double> remainingPct;   // share remaining, in percent; wins over usedPct
    std::optional<std::string> resetsAt;  // internet date-time of the renewal, as written

    // The renewal as a moment: `resetsAt` read as an internet date-time with fractional
    // seconds, else as one without; none when it is absent or neither reading succeeds.
    [[nodiscard]] std::optional<platform::Date> resetDate() const;

    // The share remaining at `at`, in percent, brought into [emptyShare, fullShare] and not
    // rounded: `remainingPct` when present, else fullShare - `usedPct`. None when neither is
    // present, when the share is not finite, and from the renewal on (`at` equal to
    // resetDate() included), since the figures then describe a window that has ended.
    [[nodiscard]] std::optional<double> remaining(platform::Date at) const;

    friend bool operator==(const QuotaWindow&, const QuotaWindow&) = default;
};

}  // namespace oru
