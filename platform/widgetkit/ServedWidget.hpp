#pragma once

// A widget declaration as the widget service serves it, the type of its entries put aside:
// what a gallery and the outputs need of it, and its timeline provider behind one function
// that answers with a timeline.

#include "platform/widgetkit/AnyTimeline.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "platform/widgetkit/Timeline.hpp"

#include <functional>
#include <string>
#include <vector>

namespace oru::platform {

struct ServedWidget {
    std::string kind;
    std::string displayNameKey;
    std::vector<WidgetFamily> families;  // offered, in order
    bool contentMargins = true;
    // Whether its entries can be said in a few words (`AnyTimeline::summary`).
    bool textSummary = false;
    // Whether its entries warn of anything (`AnyTimeline::alerts`).
    bool alerts = false;
    // Asks the timeline provider for a timeline.
    std::function<AnyTimeline()> timeline;
};

// The service's view of a configuration whose provider is `provider`, which must outlive it.
// Timelines are asked for in the first family offered, in which the service draws them.
template <TimelineProvider Provider>
ServedWidget servedWidget(const StaticConfiguration<Provider>& configuration,
                          const Provider& provider) {
    return ServedWidget{
        .kind = configuration.kind,
        .displayNameKey = configuration.displayNameKey,
        .families = configuration.families,
        .contentMargins = configuration.contentMargins,
        .textSummary = static_cast<bool>(configuration.summary),
        .alerts = static_cast<bool>(configuration.alerts),
        .timeline =
            [&provider, content = configuration.content, summary = configuration.summary,
             alerts = configuration.alerts,
             family = configuration.families.empty() ? WidgetFamily::systemSmall
                                                     : configuration.families.front()] {
                return AnyTimeline(
                    timelineOf(provider,
                               TimelineProviderContext{.family = family, .isPreview = false}),
                    content, summary, alerts);
            },
    };
}

}  // namespace oru::platform
