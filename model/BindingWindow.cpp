/*
 * One pass over the reports and their windows carries the lowest share found so far, and its
 * position comes back as indices that fit only the same `reports`.
 */
#include "model/BindingWindow.hpp"

#include "model/QuotaState.hpp"

namespace oru {

std::optional<BindingWindow> bindingWindow(const QuotaSnapshot& snapshot,
                                           std::span<const QuotaReport> reports,
                                           platform::Date at) {
    std::optional<BindingWindow> binding;
    for (std::size_t report = 0; report < reports.size(); ++report) {
        if (quotaState(snapshot, reports[report], at) != QuotaState::windows) continue;
        const auto& windows = reports[report].windows;
        for (std::size_t window = 0; window < windows.size(); ++window) {
            const auto remaining = windows[window].remaining(at);
            // Both optionals are tested before being dereferenced. The strict `<` lets an earlier
            // equal stand: shares of 40, 15 and 15 in one report give window 1.
            if (remaining && (!binding || *remaining < binding->remaining)) {
                binding =
                    BindingWindow{.report = report, .window = window, .remaining = *remaining};
            }
        }
    }
    return binding;
}

}  // namespace oru
