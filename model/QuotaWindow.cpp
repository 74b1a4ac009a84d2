/*
 * Parses a window's renewal text into a moment, which then decides whether its percentages still
 * yield a remaining share.
 */
#include "model/QuotaWindow.hpp"

#include "platform/foundation/ISO8601DateFormatter.hpp"

#include <cmath>

namespace oru {

std::optional<platform::Date> QuotaWindow::resetDate() const {
    if (!resetsAt) return std::nullopt;
    using Formatter = platform::ISO8601DateFormatter;

    Formatter fractional;
    fractional.formatOptions = Formatter::internetDateTimeWithFractionalSeconds;
    if (auto date = fractional.date(*resetsAt)) return date;

    Formatter plain;
    plain.formatOptions = Formatter::internetDateTime;
    return plain.date(*resetsAt);
}

std::optional<double> QuotaWindow::remaining(platform::Date at) const {
    // Absent or unreadable renewal text never ends the window.
    if (const auto reset = resetDate(); reset && !(at < *reset)) return std::nullopt;

    std::optional<double> share = remainingPct;
    if (!share && usedPct) share = fullShare - *usedPct;
    // Must precede the clamping: infinity would become a full share, and NaN would pass both
    // comparisons.
    if (!share || !std::isfinite(*share)) return std::nullopt;

    if (*share > fullShare) return fullShare;
    // A usedPct of 130 gives -30, returned as 0.
    if (*share < emptyShare) return emptyShare;
    return share;
}

}  // namespace oru
