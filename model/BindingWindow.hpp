#pragma once

// The limit that binds: of the quota windows of some reports, the one with the least share
// left, which runs out first. A bar names it, so that a weekly limit at its end does not hide
// behind a fresh five-hour window. Only reports whose quotas can be shown take part (their
// state is `windows`, see QuotaState.hpp: not stale, available), and of those only the windows
// with a remaining share at the moment asked; of equal shares the first, in the reports' order
// and then the windows'.

#include "model/QuotaReport.hpp"
#include "platform/foundation/Date.hpp"

#include <cstddef>
#include <optional>
#include <span>

namespace oru {

struct QuotaSnapshot;

struct BindingWindow {
    std::size_t report = 0;  // its index in the reports asked about
    std::size_t window = 0;  // its index in that report's windows
    double remaining = 0;    // its share left, in percent

    friend bool operator==(const BindingWindow&, const BindingWindow&) = default;
};

// None when no window of these reports of `snapshot` has a share left to show at `at`.
[[nodiscard]] std::optional<BindingWindow> bindingWindow(const QuotaSnapshot& snapshot,
                                                         std::span<const QuotaReport> reports,
                                                         platform::Date at);

}  // namespace oru
