/*
 * Ties one timeline entry to the settings it is drawn with, and makes its trees, its words and its
 * warnings from them. Trees are made on first request and kept in the entry, whereas `summary` and
 * `alerts` return functions that ask the timeline anew at each call.
 */
#include "service/outputs/ShownEntry.hpp"

#include "platform/views/Layout.hpp"

#include <algorithm>
#include <utility>

namespace oru::service {

ShownEntry::ShownEntry(const platform::ServedWidget& widget, const platform::AnyTimeline& timeline,
                       std::size_t index, platform::TimeZone timeZone,
                       std::optional<platform::views::ColorScheme> preferredScheme,
                       platform::views::ColorSchemeContrast contrast,
                       const DrawingResources& resources)
    : widget_(widget),
      timeline_(timeline),
      index_(index),
      timeZone_(std::move(timeZone)),
      preferredScheme_(preferredScheme),
      contrast_(contrast),
      resources_(resources) {}

platform::WidgetRenderingEnvironment ShownEntry::environment(
    WidgetFamily family, platform::views::ColorScheme scheme) const {
    return platform::WidgetRenderingEnvironment{
        .widgetFamily = family,
        .colorScheme = scheme,
        .colorSchemeContrast = contrast_,
        .mainBundle = resources_.bundle,
        .preferredLanguages = resources_.languages,
        .timeZone = timeZone_,
    };
}

const platform::views::LaidOutView& ShownEntry::laidOut(WidgetFamily family,
                                                        platform::views::ColorScheme scheme) const {
    // The key is the resolved scheme, not the appearance: while the desktop prefers dark,
    // small-auto and small-dark share one tree. Contrast, languages and time zone need no place in
    // the key, being the same for the entry's whole life.
    const auto made = std::ranges::find_if(layouts_, [&](const Layout& layout) {
        return layout.family == family && layout.scheme == scheme;
    });
    if (made != layouts_.end()) return made->tree;
    const platform::views::View view =
        placedContent(timeline_.view(index_, environment(family, scheme)), widget_.contentMargins);
    return layouts_
        .emplace_back(
            family, scheme,
            platform::views::layout(view, platform::displaySize(family), *resources_.measurer))
        .tree;
}

ShownEntry::Summarize ShownEntry::summary(WidgetFamily family) const {
    // Everything is captured by value, and `this` is not, which is what lets the function outlive
    // the entry. The environment has to name a scheme, and light is used whatever the desktop
    // prefers.
    return [timeline = timeline_, index = index_,
            environment = environment(family, platform::views::ColorScheme::light)](
               const platform::SummaryRequest& request) {
        return timeline.summary(index, environment, request);
    };
}

// Warnings are not asked for by size, yet the environment needs one, so the first family the
// widget offers is used, or small when it lists none.
ShownEntry::Gauge ShownEntry::alerts() const {
    const WidgetFamily family =
        widget_.families.empty() ? WidgetFamily::systemSmall : widget_.families.front();
    return [timeline = timeline_, index = index_,
            environment = environment(family, platform::views::ColorScheme::light)](
               const platform::AlertRequest& request) {
        return timeline.alerts(index, environment, request);
    };
}

}  // namespace oru::service
