#pragma once

// A widget that takes no configuration from the user, as its code declares it: its kind, how
// its timeline provider is made, the view that draws an entry, and what a gallery shows of it.

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/views/View.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "platform/widgetkit/WidgetAlerts.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace oru::platform {

// What the service lends a widget's code: where "now" comes from and the file manager.
struct WidgetEnvironment {
    const Clock& clock;
    const FileManager& fileManager;
};

// A widget that takes no configuration from the user: its kind, how its timeline provider is
// made, and the view that draws an entry, given what the service binds when it draws.
// What the gallery shows of it comes from the modifiers: a display name and a description
// (keys looked up in the widget's own tables), the families it is offered in, and whether the
// service adds margins of its own around the content.
template <TimelineProvider Provider>
struct StaticConfiguration {
    using Entry = typename Provider::Entry;

    std::string kind;
    std::function<Provider(const WidgetEnvironment&)> provider;
    std::function<views::View(const Entry&, const WidgetRenderingEnvironment&)> content;
    // An entry in a few words for panels and bars; none: the widget offers no text form.
    std::function<WidgetSummary(const Entry&, const WidgetRenderingEnvironment&,
                                const SummaryRequest&)>
        summary;
    // What an entry warns of, for the desktop's notifications; none: the widget warns of
    // nothing.
    std::function<WidgetAlerts(const Entry&, const WidgetRenderingEnvironment&,
                               const AlertRequest&)>
        alerts;

    std::string displayNameKey;
    std::string descriptionKey;
    std::vector<WidgetFamily> families{WidgetFamily::systemSmall, WidgetFamily::systemMedium};
    bool contentMargins = true;

    [[nodiscard]] StaticConfiguration configurationDisplayName(std::string key) const {
        StaticConfiguration changed = *this;
        changed.displayNameKey = std::move(key);
        return changed;
    }
    [[nodiscard]] StaticConfiguration description(std::string key) const {
        StaticConfiguration changed = *this;
        changed.descriptionKey = std::move(key);
        return changed;
    }
    [[nodiscard]] StaticConfiguration supportedFamilies(std::vector<WidgetFamily> offered) const {
        StaticConfiguration changed = *this;
        changed.families = std::move(offered);
        return changed;
    }
    [[nodiscard]] StaticConfiguration textSummary(
        std::function<WidgetSummary(const Entry&, const WidgetRenderingEnvironment&,
                                    const SummaryRequest&)>
            summarize) const {
        StaticConfiguration changed = *this;
        changed.summary = std::move(summarize);
        return changed;
    }
    [[nodiscard]] StaticConfiguration alertGauges(
        std::function<WidgetAlerts(const Entry&, const WidgetRenderingEnvironment&,
                                   const AlertRequest&)>
            gauge) const {
        StaticConfiguration changed = *this;
        changed.alerts = std::move(gauge);
        return changed;
    }
    [[nodiscard]] StaticConfiguration contentMarginsDisabled() const {
        StaticConfiguration changed = *this;
        changed.contentMargins = false;
        return changed;
    }
};

}  // namespace oru::platform
