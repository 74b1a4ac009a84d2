#pragma once

// The widget service's side of timelines, as a timeline provider speaks to it: the request
// context, the widget sizes, dated entries and the policy that says when to ask again.

#include "platform/foundation/Date.hpp"

#include <concepts>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace oru::platform {

// The sizes a widget can be drawn in.
enum class WidgetFamily { systemSmall, systemMedium };

// Each size's names: the one a gallery and inspection print, and the short one the command line
// and the service's pictures use.
struct WidgetFamilyName {
    WidgetFamily family;
    std::string_view name;
    std::string_view shortName;
};
inline constexpr WidgetFamilyName widgetFamilyNames[] = {
    {WidgetFamily::systemSmall, "systemSmall", "small"},
    {WidgetFamily::systemMedium, "systemMedium", "medium"},
};

std::string_view name(WidgetFamily family);
std::string_view shortName(WidgetFamily family);
// The size with that short name, if any.
std::optional<WidgetFamily> widgetFamilyNamed(std::string_view shortName);

// What the service says about a request. Providers may ignore it.
struct TimelineProviderContext {
    WidgetFamily family = WidgetFamily::systemSmall;
    bool isPreview = false;
};

// An entry is a value with the moment from which the service shows it.
template <class Entry>
concept TimelineEntry = std::copyable<Entry> && requires(const Entry& entry) {
    { entry.date } -> std::convertible_to<Date>;
};

// When the service asks the provider for its next timeline.
struct TimelineReloadPolicy {
    enum class Kind { atEnd, after, never };

    Kind kind = Kind::atEnd;
    std::optional<Date> date;  // for `after`

    // Once the last entry's date has passed.
    static TimelineReloadPolicy atEnd() { return {Kind::atEnd, std::nullopt}; }
    // Once `moment` has passed.
    static TimelineReloadPolicy after(Date moment) { return {Kind::after, moment}; }
    // Only when a reload is requested.
    static TimelineReloadPolicy never() { return {Kind::never, std::nullopt}; }

    friend bool operator==(const TimelineReloadPolicy&, const TimelineReloadPolicy&) = default;
};

// Entries in ascending order of date, and the reload policy. At every moment the service
// shows the latest entry whose date has passed.
template <TimelineEntry Entry>
struct Timeline {
    std::vector<Entry> entries;
    TimelineReloadPolicy policy;
};

// A provider hands its results to a completion function, once, before it returns.
template <class Value>
using Completion = std::function<void(Value)>;

// What the service asks of a timeline provider.
template <class Provider>
concept TimelineProvider = TimelineEntry<typename Provider::Entry> &&
    requires(const Provider& provider, const TimelineProviderContext& context,
             const Completion<typename Provider::Entry>& entryCompletion,
             const Completion<Timeline<typename Provider::Entry>>& timelineCompletion) {
    { provider.placeholder(context) } -> std::same_as<typename Provider::Entry>;
    provider.getSnapshot(context, entryCompletion);
    provider.getTimeline(context, timelineCompletion);
};

// The provider's current entry, as a value: its completion is called once, before it returns.
template <TimelineProvider Provider>
typename Provider::Entry snapshotOf(const Provider& provider,
                                    const TimelineProviderContext& context) {
    std::optional<typename Provider::Entry> answer;
    provider.getSnapshot(context, [&](typename Provider::Entry entry) { answer.emplace(entry); });
    return answer ? std::move(*answer) : provider.placeholder(context);
}

// The provider's timeline, as a value; none answered counts as no entries.
template <TimelineProvider Provider>
Timeline<typename Provider::Entry> timelineOf(const Provider& provider,
                                              const TimelineProviderContext& context) {
    Timeline<typename Provider::Entry> answer;
    provider.getTimeline(
        context, [&](Timeline<typename Provider::Entry> given) { answer = std::move(given); });
    return answer;
}

}  // namespace oru::platform
