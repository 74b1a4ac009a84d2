#pragma once

// An entry said in a few words, for the panels and bars of the Linux desktop that show text
// instead of pictures. A widget that offers one gives, for each entry and what the bar asked
// for, a short text, the names of the states the entry is in (for a bar's styling), the figure
// it shows as a whole percentage when it shows one, the name of its main state, a longer form
// of a few lines (a tooltip), and the moment its words change with the clock alone (a countdown,
// an age), at which the bar asks again.

#include "platform/foundation/Date.hpp"
#include "platform/foundation/NameTable.hpp"

#include <optional>
#include <string>
#include <vector>

namespace oru::platform {

// Which share of a quota a figure shows.
enum class SummaryFigure { remaining, used };
// How a moment ahead, such as a reset, is said: a clock time, a countdown, or both.
enum class SummaryMoment { clock, countdown, both };

inline constexpr ValueName<SummaryFigure> summaryFigureNames[] = {
    {SummaryFigure::remaining, "remaining"},
    {SummaryFigure::used, "used"},
};
inline constexpr ValueName<SummaryMoment> summaryMomentNames[] = {
    {SummaryMoment::clock, "clock"},
    {SummaryMoment::countdown, "countdown"},
    {SummaryMoment::both, "both"},
};

// What a bar asks of the summary.
struct SummaryRequest {
    // The wall clock's present: countdowns and ages count from it. The entry's own date is the
    // moment its state holds from, which may lie a while back.
    Date now;
    // One item of the widget's (an account), by its id; none: what the widget shows.
    std::optional<std::string> item;
    SummaryFigure figure = SummaryFigure::remaining;
    // The moment ahead in the short text too, said so; none: only the long form says it, as a
    // clock time.
    std::optional<SummaryMoment> moment;

    friend bool operator==(const SummaryRequest&, const SummaryRequest&) = default;
};

struct WidgetSummary {
    std::string text;                  // short: a bar shows it in its own line
    std::vector<std::string> classes;  // the entry's states, such as "low" or "stale"
    std::optional<int> percentage;     // from 0 to 100, the figure the text shows, if any
    std::string alt;                   // the main state's name
    std::vector<std::string> details;  // the long form, a line each, none empty
    // When the words change with the clock alone, if they do before the next entry.
    std::optional<Date> refreshAt;
    // Each thing the summary is about (an account) on one line, for a panel's menu.
    std::vector<std::string> items;
    // The words of what a panel's menu offers: opening the usage page, and ending the service.
    std::string openAction;
    std::string quitAction;
    // What opening the usage page opens, if anything.
    std::optional<std::string> url;

    friend bool operator==(const WidgetSummary&, const WidgetSummary&) = default;
};

}  // namespace oru::platform
