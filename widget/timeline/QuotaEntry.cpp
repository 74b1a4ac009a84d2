/*
 * Gathers the ids of the reports the entry's snapshot selects, in selection order, under the
 * single key "selected".
 */
#include "widget/timeline/QuotaEntry.hpp"

namespace oru {

std::vector<std::pair<std::string, std::vector<std::string>>> inspectionFacts(
    const QuotaEntry& entry) {
    std::vector<std::string> selected;
    for (const QuotaReport& report : entry.snapshot().selectedReports())
        selected.push_back(report.id);
    return {{"selected", std::move(selected)}};
}

}  // namespace oru
