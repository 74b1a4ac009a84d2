#include "platform/widgetkit/ServiceLoop.hpp"

#include <algorithm>
#include <utility>

namespace oru::platform {

ServiceLoop::ServiceLoop(std::string kind, const Clock& clock, FetchTimeline fetch)
    : kind_(std::move(kind)), clock_(clock), fetch_(std::move(fetch)) {}

Step ServiceLoop::started(std::optional<views::ColorScheme> preferred, const TimeZone& timeZone) {
    preferred_ = preferred;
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

Step ServiceLoop::appearanceChanged(std::optional<views::ColorScheme> preferred,
                                    const TimeZone& timeZone) {
    if (preferred == preferred_) return {};
    preferred_ = preferred;
    shown_.reset();
    return update(timeZone);
}

void ServiceLoop::fetch() {
    ReceivedTimeline timeline = fetch_();
    // Read after the provider has answered: its policy's moments count from its answer.
    schedule_ = TimelineSchedule{
        .entryDates = std::move(timeline.entryDates),
        .policy = timeline.policy,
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
    Shown shown{generation_, schedule_.shownEntry(now), timeZone};
    if (shown_ != shown) {
        // A timeline without entries leaves the pictures as they are.
        if (shown.entry) step.draw = DrawRequest{*shown.entry, timeZone, preferred_};
        shown_ = std::move(shown);
    }
    step.wake = Wake{schedule_.nextMoment(now)};
    return step;
}

}  // namespace oru::platform
