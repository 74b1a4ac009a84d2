#pragma once

// What the inspection commands print and draw: they ask the widget's timeline provider as the
// service does (its placeholder, its current entry, its timeline) and print the answer as JSON,
// moments in UTC with milliseconds; show what a gallery shows of the widget; or draw the
// current entry in a size and an appearance, as a picture or as its laid-out view tree.

#include "platform/foundation/Date.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/views/Drawing.hpp"
#include "platform/views/View.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "service/CommandLine.hpp"

#include <concepts>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oru::service {

// What inspection prints about an entry besides its date: named lists of texts. An entry type
// offers them with a function `inspectionFacts(const Entry&)`, found by argument-dependent
// lookup; entries without one print their dates alone.
using EntryFacts = std::vector<std::pair<std::string, std::vector<std::string>>>;

template <class Entry>
EntryFacts factsOf(const Entry& entry) {
    if constexpr (requires {
                      { inspectionFacts(entry) } -> std::convertible_to<EntryFacts>;
                  }) {
        return inspectionFacts(entry);
    } else {
        return {};
    }
}

std::string entryJson(platform::Date date, const EntryFacts& facts);
std::string timelineJson(const std::vector<platform::Date>& dates,
                         const platform::TimelineReloadPolicy& policy, const EntryFacts& facts);

// What a gallery shows of a widget, in the user's language: its kind, display name,
// description and families, as JSON.
std::string galleryJson(std::string_view kind, std::string_view displayNameKey,
                        std::string_view descriptionKey,
                        const std::vector<platform::WidgetFamily>& families,
                        const std::vector<std::string>& preferredLanguages);

// Lays the view out at the family's size and prints its tree (describe) or draws it to the
// output file (render); the exit status.
int drawEntry(std::string_view program, const Invocation& invocation,
              const platform::views::View& view, const platform::views::DrawingLoader& loadDrawing);

// What the desktop binds when the service draws: the widget's resources beside the program, the
// user's languages and time zone.
platform::WidgetRenderingEnvironment renderingEnvironment(
    const Invocation& invocation, const platform::EnvironmentValues& environment);

}  // namespace oru::service
