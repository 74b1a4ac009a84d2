#include "platform/widgetkit/ServiceLoop.hpp"

#include <algorithm>
#include <utility>

namespace oru::platform {

ServiceLoop::ServiceLoop(std::string kind, const Clock& clock, FetchTimeline fetch)
    : kind_(std::move(kind)), clock_(clock), fetch_(std::move(fetch)) {}

Step ServiceLoop::started(const PreferredAppearance& preferred, const TimeZone& timeZone) {
    preferred_ = preferred;
    drawn_.reset();
    fetch();
    return update(timeZone);
}

Step ServiceLoop::timerFired(const TimeZone& timeZone) {
    return update(timeZone);
}

Step ServiceLoop::clockSet(const TimeZone& timeZone) {
    fetch();
    return update(timeZone);
}

Step ServiceLoop::reloadRequested(std::span<const std::string> kinds, const TimeZone& timeZone) {
    if (std::ranges::find(kinds, kind_) == kinds.end()) return {};
    fetch();
    return update(timeZone);
}

Step ServiceLoop::appearanceChanged(const PreferredAppearance& preferred,
                                    const TimeZone& timeZone) {
    if (preferred == preferred_) return {};
    preferred_ = preferred;
    return update(timeZone);
}

void ServiceLoop::fetch() {
    timeline_ = fetch_();
    // Read after the provider has answered: its policy's moments count from its answer.
    schedule_ = TimelineSchedule{
        .entryDates = timeline_.entryDates(),
        .policy = timeline_.policy(),
        .receivedAt = clock_.now(),
    };
    generation_ += 1;
}

Step ServiceLoop::update(const TimeZone& timeZone) {
    Date now = clock_.now();
    if (const auto reload = schedule_.reloadDate(); reload && *reload <= now) {
        fetch();
        now = clock_.now();
    }
    Step step;
    step.wake = Wake{schedule_.nextMoment(now)};
    // A timeline without entries leaves the pictures as they are.
    const auto entry = schedule_.shownEntry(now);
    if (!entry) return step;
    const std::vector<Date>& dates = schedule_.entryDates;
    Drawn shown{
        .generation = generation_,
        .entry = *entry,
        .timeline = timeline_,
        .from = dates[*entry],
        .until = *entry + 1 < dates.size() ? std::optional(dates[*entry + 1]) : std::nullopt,
        .timeZone = timeZone,
        .preferred = preferred_,
    };
    if (!drawn_ || !showsTheSame(*drawn_, shown)) {
        step.draw = DrawRequest{*entry, timeZone, preferred_};
    }
    // Either way the pictures now show this entry of this timeline.
    drawn_ = std::move(shown);
    return step;
}

bool ServiceLoop::showsTheSame(const Drawn& drawn, const Drawn& shown) {
    if (drawn.timeZone != shown.timeZone || drawn.preferred != shown.preferred) {
        return false;
    }
    if (drawn.generation == shown.generation) return drawn.entry == shown.entry;
    // An entry of another timeline. A timeline has an entry at every moment at which what it
    // shows changes, so the drawn entry looks the same from its date until the next entry's.
    // An entry equal to it but for its date, and dated within that span, is drawn the same:
    // the pictures stay. One dated elsewhere may look otherwise (its data turned stale, a
    // window reset), and one with other data does.
    return shown.timeline.sameContent(shown.entry, drawn.timeline, drawn.entry) &&
           !(shown.from < drawn.from) && (!drawn.until || shown.from < *drawn.until);
}

}  // namespace oru::platform
