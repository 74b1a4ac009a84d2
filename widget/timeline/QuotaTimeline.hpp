#pragma once

// The widget's timeline provider. It keeps nothing between requests: every snapshot or
// timeline request loads the stored snapshot anew, and the timeline places an entry at now
// and at every coming moment at which what the widget shows changes: when the snapshot or a
// shown report turns stale, and when a shown window resets.

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "widget/timeline/QuotaEntry.hpp"

namespace oru {

class QuotaTimeline {
public:
    using Entry = QuotaEntry;

    // The next timeline is asked for this long after a request.
    static constexpr double reloadDelaySeconds = 300;
    // Only the first reports selected contribute moments: as many as any size shows.
    static constexpr std::size_t reportsScanned = 2;

    // The clock tells "now"; the file manager finds the stored snapshot.
    QuotaTimeline(const platform::Clock& clock, const platform::FileManager& fileManager)
        : clock_(clock), fileManager_(fileManager) {}

    // An entry at now showing the empty snapshot; touches no file.
    [[nodiscard]] QuotaEntry placeholder(const platform::TimelineProviderContext& context) const;

    // An entry at now showing the stored snapshot.
    void getSnapshot(const platform::TimelineProviderContext& context,
                     const platform::Completion<QuotaEntry>& completion) const;

    // The timeline of the stored snapshot from now on.
    void getTimeline(const platform::TimelineProviderContext& context,
                     const platform::Completion<platform::Timeline<QuotaEntry>>& completion) const;

    // The timeline of `snapshot` as seen at `now`: one entry at now and one at each later
    // staleness moment of the snapshot and of the first two selected reports, and at each reset
    // of their windows that comes before their report turns stale; equal moments once, in
    // ascending order; reload after now + 300 seconds. Every entry shares the one snapshot.
    [[nodiscard]] static platform::Timeline<QuotaEntry> timeline(QuotaSnapshot snapshot,
                                                                 platform::Date now);

private:
    const platform::Clock& clock_;
    const platform::FileManager& fileManager_;
};

static_assert(platform::TimelineProvider<QuotaTimeline>);

}  // namespace oru
