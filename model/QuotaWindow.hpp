#pragma once

#include <optional>
#include <string>

namespace oru {

// One quota window of a report: a share of use that runs down and is renewed at a moment.
struct QuotaWindow {
    std::string id;                         // identifies the window within its report
    std::string label;                      // display label
    std::optional<double> usedPct;          // share used, in percent
    std::optional<double> remainingPct;     // share remaining, in percent; wins over usedPct
    std::optional<std::string> resetsAt;    // internet date-time of the renewal, as written

    friend bool operator==(const QuotaWindow&, const QuotaWindow&) = default;
};

}  // namespace oru
