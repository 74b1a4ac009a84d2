/*
 * Turns the stored snapshot into dated entries. getTimeline reads the clock once, loads the
 * snapshot and hands both to the static timeline, which consults neither clock nor files, so the
 * same arguments give the same entries. The placeholder and getSnapshot each make a single entry
 * at the clock's now.
 */
#include "widget/timeline/QuotaTimeline.hpp"

#include "model/Freshness.hpp"

#include <algorithm>
#include <memory>
#include <utility>

namespace oru {

QuotaEntry QuotaTimeline::placeholder(const platform::TimelineProviderContext&) const {
    return QuotaEntry{clock_.now(), QuotaSnapshot::empty()};
}

void QuotaTimeline::getSnapshot(const platform::TimelineProviderContext&,
                                const platform::Completion<QuotaEntry>& completion) const {
    completion(QuotaEntry{clock_.now(), QuotaSnapshot::load(fileManager_)});
}

void QuotaTimeline::getTimeline(
    const platform::TimelineProviderContext&,
    const platform::Completion<platform::Timeline<QuotaEntry>>& completion) const {
    const platform::Date now = clock_.now();
    completion(timeline(QuotaSnapshot::load(fileManager_), now));
}

platform::Timeline<QuotaEntry> QuotaTimeline::timeline(QuotaSnapshot loaded, platform::Date now) {
    // Held once, shared by every entry.
    const auto shared = std::make_shared<const QuotaSnapshot>(std::move(loaded));
    const QuotaSnapshot& snapshot = *shared;
    std::vector<platform::Date> moments{now};
    // The comparison is strict because now is already in the list, which is therefore never empty.
    auto appendIfLater = [&](platform::Date moment) {
        if (moment > now) moments.push_back(moment);
    };

    appendIfLater(staleFrom(snapshot.updatedAt));
    for (const QuotaReport& report : snapshot.selectedReports(reportsScanned)) {
        const platform::Date expiry = snapshot.expiry(report);
        appendIfLater(expiry);
        for (const QuotaWindow& window : report.windows) {
            // A reset after the report has turned stale changes nothing that is shown.
            auto reset = window.resetDate();
            // With an expiry at 12:00, a reset at 11:00 gets an entry and one at 12:00 does not. A
            // report already stale has an expiry no later than now, so none of its resets passes
            // both tests.
            if (reset && *reset > now && *reset < expiry) moments.push_back(*reset);
        }
    }

    std::sort(moments.begin(), moments.end());
    // unique drops only neighbouring duplicates, so it depends on the sort before it.
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());

    platform::Timeline<QuotaEntry> result;
    result.entries.reserve(moments.size());
    for (platform::Date moment : moments) result.entries.push_back(QuotaEntry{moment, shared});
    result.policy =
        platform::TimelineReloadPolicy::after(now + platform::Seconds{reloadDelaySeconds});
    return result;
}

}  // namespace oru
