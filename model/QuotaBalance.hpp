#pragma once

#include <optional>
#include <string>

namespace oru {

// One remaining-credit balance of a report.
struct QuotaBalance {
    std::string id;                   // identifies the balance within its report
    std::string label;                // display label
    std::optional<double> remaining;  // amount left, in `unit`
    std::string unit;                 // short unit code, required even without an amount

    friend bool operator==(const QuotaBalance&, const QuotaBalance&) = default;
};

}  // namespace oru
