#pragma once

#include "model/QuotaBalance.hpp"
#include "model/QuotaWindow.hpp"

#include <optional>
#include <string>
#include <vector>

namespace oru {

// The report of one provider as seen on one host. Its identity, wherever reports are listed,
// is `id`.
struct QuotaReport {
    std::string id;
    std::string hostName;
    std::string providerName;
    std::optional<std::string> plan;
    std::string status;                    // "available" marks a report shown without a pin
    std::optional<std::string> fetchedAt;  // carried as text, never read as a moment
    std::vector<QuotaWindow> windows;      // in display order
    std::vector<QuotaBalance> balances;    // in display order
    std::optional<double> observedAt;      // milliseconds since 1970-01-01T00:00:00Z

    friend bool operator==(const QuotaReport&, const QuotaReport&) = default;
};

}  // namespace oru
