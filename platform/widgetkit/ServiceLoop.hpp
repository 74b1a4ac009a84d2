#pragma once

// The widget service's loop, its decisions apart from the waiting and the drawing: when to ask
// the timeline provider for a timeline, what to draw, and when to wake next.
//
// The service tells the loop what woke it (its start, its timer, reload requests, a new
// appearance of the desktop) together with the system's time zone at that moment. The loop
// reads the present from its clock, asks for a timeline through the function it was given
// whenever one is due, and answers with a `Step`: the picture to draw, if any, and the moment
// to wake at. It asks for a timeline at the start, on a request for the widget's own kind, once
// the timeline's reload date has come, and when the wall clock was set. It draws only when the
// shown entry, the timeline it comes from or the time zone changed, or the desktop's preferred
// appearance did. Nothing here waits or draws, so a test drives it with a clock set by hand.

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/views/Color.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "platform/widgetkit/TimelineSchedule.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace oru::platform {

// A timeline as the loop follows it, its entries put aside: their dates, ascending, and the
// reload policy.
struct ReceivedTimeline {
    std::vector<Date> entryDates;
    TimelineReloadPolicy policy;
};

// A picture to draw: the entry at `entry` of the timeline received last, its dates in
// `timeZone`, in the scheme the desktop prefers for placements that follow the desktop (none:
// it states no preference).
struct DrawRequest {
    std::size_t entry = 0;
    TimeZone timeZone;
    std::optional<views::ColorScheme> preferredScheme;

    friend bool operator==(const DrawRequest&, const DrawRequest&) = default;
};

// When the service wakes next on its own: at `moment`; with none, only for a request, a change
// of appearance or a setting of the clock.
struct Wake {
    std::optional<Date> moment;

    friend bool operator==(const Wake&, const Wake&) = default;
};

// What the service carries out after an event, in this order.
struct Step {
    std::optional<DrawRequest> draw;  // none: the pictures stay as they are
    std::optional<Wake> wake;         // none: the timer stays as it was set

    friend bool operator==(const Step&, const Step&) = default;
};

class ServiceLoop {
public:
    // Asks the timeline provider for a timeline.
    using FetchTimeline = std::function<ReceivedTimeline()>;

    // A loop for the widget of `kind`, reading the present from `clock`, which must outlive it.
    ServiceLoop(std::string kind, const Clock& clock, FetchTimeline fetch);

    // The service has started, the desktop preferring `preferred`: asks for the first timeline
    // and draws its entry shown now.
    Step started(std::optional<views::ColorScheme> preferred, const TimeZone& timeZone);

    // The timer has fired (or woke for nothing): brings the service up to the present.
    Step timerFired(const TimeZone& timeZone);

    // The wall clock was set: the timeline's moments were planned on the clock as it was, so
    // the provider is asked anew for the present.
    Step clockSet(const TimeZone& timeZone);

    // Reload requests for these kinds arrived. Only a request for the widget's own kind, which
    // is compared exactly (another letter case is another kind), asks for a timeline; one
    // timeline answers any number of them. Otherwise nothing changes.
    Step reloadRequested(std::span<const std::string> kinds, const TimeZone& timeZone);

    // The desktop announced its preferred scheme: everything is drawn again when it differs
    // from the one drawn in; otherwise nothing changes.
    Step appearanceChanged(std::optional<views::ColorScheme> preferred, const TimeZone& timeZone);

private:
    void fetch();
    // Asks for a timeline when its reload is due, draws when what is shown changed, and wakes
    // at the schedule's next moment.
    Step update(const TimeZone& timeZone);

    // What is on display: the entry of which timeline, in which time zone.
    struct Shown {
        unsigned long generation = 0;
        std::optional<std::size_t> entry;
        TimeZone timeZone;
        friend bool operator==(const Shown&, const Shown&) = default;
    };

    std::string kind_;
    const Clock& clock_;
    FetchTimeline fetch_;

    TimelineSchedule schedule_;
    // Counts the timelines received: each one is drawn, even one equal to the one before.
    unsigned long generation_ = 0;
    std::optional<views::ColorScheme> preferred_;
    std::optional<Shown> shown_;
};

}  // namespace oru::platform
