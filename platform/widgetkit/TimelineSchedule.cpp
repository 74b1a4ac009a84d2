/*
 * Works out the shown entry and the next wake-up by binary search over the entry dates, which must
 * therefore be ascending.
 */
#include "platform/widgetkit/TimelineSchedule.hpp"

#include <algorithm>

namespace oru::platform {

std::optional<std::size_t> TimelineSchedule::shownEntry(Date now) const {
    if (entryDates.empty()) return std::nullopt;
    // Finds the first date strictly after `now`, so an entry dated exactly `now` already counts:
    // with dates 10, 20 and 30 at 20 this is index 2, and one less gives entry 1.
    const auto firstToCome = std::upper_bound(entryDates.begin(), entryDates.end(), now);
    if (firstToCome == entryDates.begin()) return 0;
    return static_cast<std::size_t>(firstToCome - entryDates.begin()) - 1;
}

std::optional<Date> TimelineSchedule::reloadDate() const {
    Date due;
    switch (policy.kind) {
        case TimelineReloadPolicy::Kind::never: return std::nullopt;
        case TimelineReloadPolicy::Kind::after: due = policy.date.value_or(receivedAt); break;
        case TimelineReloadPolicy::Kind::atEnd:
            due = entryDates.empty() ? receivedAt : entryDates.back();
            break;
    }
    return std::max(due, receivedAt + minimumReloadInterval);
}

std::optional<Date> TimelineSchedule::nextMoment(Date now) const {
    std::optional<Date> next;
    const auto firstToCome = std::upper_bound(entryDates.begin(), entryDates.end(), now);
    if (firstToCome != entryDates.end()) next = *firstToCome;
    // A reload already due adds no moment here; only one still ahead competes with the next entry.
    if (const auto reload = reloadDate(); reload && *reload > now) {
        next = next ? std::min(*next, *reload) : *reload;
    }
    return next;
}

}  // namespace oru::platform
