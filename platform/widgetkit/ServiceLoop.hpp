#pragma once

// The widget service's loop, its decisions apart from the waiting and the drawing: when to ask
// the timeline provider for a timeline, what to draw, and when to wake next.
//
// The service tells the loop what woke it (its start, its timer, reload requests, a new
// appearance of the desktop) together with the system's time zone at that moment. The loop
// reads the present from its clock, asks for a timeline through the function it was given
// whenever one is due, and answers with a `Step`: the picture to draw, if any, and the moment
// to wake at. It asks for a timeline at the start, on a request for the widget's own kind, once
// the timeline's reload date has come, and when the wall clock was set. It draws at the start,
// and afterwards only when the time zone or the desktop's preferred appearance (its scheme or its
// contrast) changed, or when
// the entry shown now shows something else than the one drawn. A new timeline is drawn only
// when its entry differs: a reload that brings the same snapshot again writes nothing. Nothing
// here waits or draws, so a test drives it with a clock set by hand.

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/views/Color.hpp"
#include "platform/widgetkit/AnyTimeline.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "platform/widgetkit/TimelineSchedule.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace oru::platform {

// A picture to draw: the entry at `entry` of the timeline received last, its dates in
// `timeZone`, in the appearance the desktop prefers for placements that follow the desktop.
struct DrawRequest {
    std::size_t entry = 0;
    TimeZone timeZone;
    PreferredAppearance preferred;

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
    using FetchTimeline = std::function<AnyTimeline()>;

    // A loop for the widget of `kind`, reading the present from `clock`, which must outlive it.
    ServiceLoop(std::string kind, const Clock& clock, FetchTimeline fetch);

    // The service has started, the desktop preferring `preferred`: asks for the first timeline
    // and draws its entry shown now.
    Step started(const PreferredAppearance& preferred, const TimeZone& timeZone);

    // The timer has fired (or woke for nothing): brings the service up to the present.
    Step timerFired(const TimeZone& timeZone);

    // The wall clock was set: the timeline's moments were planned on the clock as it was, so
    // the provider is asked anew for the present.
    Step clockSet(const TimeZone& timeZone);

    // Reload requests for these kinds arrived. Only a request for the widget's own kind, which
    // is compared exactly (another letter case is another kind), asks for a timeline; one
    // timeline answers any number of them. Otherwise nothing changes.
    Step reloadRequested(std::span<const std::string> kinds, const TimeZone& timeZone);

    // The desktop announced its preferred appearance: everything is drawn again when it differs
    // from the one drawn in; otherwise nothing changes.
    Step appearanceChanged(const PreferredAppearance& preferred, const TimeZone& timeZone);

    // The timeline received last, whose entries a `DrawRequest` names.
    [[nodiscard]] const AnyTimeline& timeline() const { return timeline_; }

private:
    void fetch();
    // Asks for a timeline when its reload is due, draws when what is shown changed, and wakes
    // at the schedule's next moment.
    Step update(const TimeZone& timeZone);

    // What the pictures show: an entry of a timeline, from its date until the next entry's
    // (none: the last), in a time zone and a preferred appearance.
    struct Drawn {
        unsigned long generation = 0;
        std::size_t entry = 0;
        AnyTimeline timeline;
        Date from;
        std::optional<Date> until;
        TimeZone timeZone;
        PreferredAppearance preferred;
    };
    // Whether the pictures drawn as `drawn` are those of `shown`.
    static bool showsTheSame(const Drawn& drawn, const Drawn& shown);

    std::string kind_;
    const Clock& clock_;
    FetchTimeline fetch_;

    AnyTimeline timeline_;
    TimelineSchedule schedule_;
    // Counts the timelines received, to tell an entry of the one followed from another.
    unsigned long generation_ = 0;
    PreferredAppearance preferred_;
    // None before the first drawing.
    std::optional<Drawn> drawn_;
};

}  // namespace oru::platform
