#include "widget/views/QuotaWording.hpp"

#include "model/Freshness.hpp"
#include "model/TextEquality.hpp"
#include "platform/foundation/IsolatedText.hpp"

namespace oru {

using platform::Date;
using platform::isolatedText;
using platform::Seconds;

// The moment the report's data were published or observed, the earlier one: what its age is
// counted from, and its expiry's moment less the span data stay fresh.
Date dataMoment(const QuotaSnapshot& snapshot, const QuotaReport& report) {
    return snapshot.expiry(report) - Seconds{freshnessSpanSeconds};
}

// When the snapshot was published.
Date publication(const QuotaSnapshot& snapshot) {
    return staleFrom(snapshot.updatedAt) - Seconds{freshnessSpanSeconds};
}

std::vector<QuotaReport> reportsAbout(const QuotaSnapshot& snapshot,
                                      const std::optional<std::string>& item) {
    // As many as the widget shows at most: the medium widget's two.
    constexpr std::size_t widgetShows = 2;
    if (!item) return snapshot.selectedReports(widgetShows);
    for (const QuotaReport& report : snapshot.reports) {
        if (canonicallyEqual(report.id, *item)) return {report};
    }
    return {};
}

std::string reportNames(const QuotaReport& report) {
    std::string names = isolatedText(report.providerName);
    if (report.plan && !report.plan->empty()) {
        names += std::string(separator) + isolatedText(*report.plan);
    }
    if (!report.hostName.empty()) names += std::string(separator) + isolatedText(report.hostName);
    return names;
}

}  // namespace oru
