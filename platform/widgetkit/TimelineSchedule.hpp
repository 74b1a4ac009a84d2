#pragma once

// How the widget service follows a timeline: which entry it shows at a moment, when it asks the
// provider for the next timeline, and the next moment at which either changes. Pure functions of
// the timeline's dates, its policy and when it was received.

#include "platform/foundation/Date.hpp"
#include "platform/widgetkit/Timeline.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace oru::platform {

struct TimelineSchedule {
    // The shortest time, in seconds, between receiving a timeline and asking again because its
    // policy says so: a policy whose moment has already passed, or a timeline that ends at once,
    // must not make the service ask without pause. A requested reload is never held back.
    static constexpr Seconds minimumReloadInterval{60};

    std::vector<Date> entryDates;  // ascending
    TimelineReloadPolicy policy;
    Date receivedAt;

    // The entry shown at `now`: the latest whose date has come (date <= now); before any has,
    // the first. None for a timeline without entries.
    [[nodiscard]] std::optional<std::size_t> shownEntry(Date now) const;

    // When the policy asks for a new timeline: `after(d)` at d, `atEnd` at the last entry's
    // date (at once for no entries), each no sooner than `minimumReloadInterval` after the
    // timeline came; `never`: none.
    [[nodiscard]] std::optional<Date> reloadDate() const;

    // The first moment after `now` at which the shown entry changes or a reload falls due; none
    // when nothing will change without a request.
    [[nodiscard]] std::optional<Date> nextMoment(Date now) const;
};

}  // namespace oru::platform
