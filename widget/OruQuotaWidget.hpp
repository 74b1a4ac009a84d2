#pragma once

// The one widget the extension declares: its kind, the provider that serves it, the view that
// draws its entries, the few words that say them in a panel or bar, and what the gallery shows
// of it. The view's own 12-point inset is the only margin: the service adds none.

#include "model/WidgetConfig.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "widget/timeline/QuotaTimeline.hpp"
#include "widget/views/QuotaAlerts.hpp"
#include "widget/views/QuotaSummary.hpp"
#include "widget/views/QuotaWidgetView.hpp"

#include <string>

namespace oru {

struct OruQuotaWidget {
    // The kind the bridge asks the widget service to reload.
    std::string kind{WidgetConfig::widgetKind};

    [[nodiscard]] platform::StaticConfiguration<QuotaTimeline> body() const {
        return platform::StaticConfiguration<QuotaTimeline>{
            .kind = kind,
            .provider =
                [](const platform::WidgetEnvironment& environment) {
                    return QuotaTimeline(environment.clock, environment.fileManager);
                },
            .content =
                [](const QuotaEntry& entry,
                   const platform::WidgetRenderingEnvironment& environment) {
                    return QuotaWidgetView{entry}.body(environment);
                },
        }
            .textSummary([](const QuotaEntry& entry,
                            const platform::WidgetRenderingEnvironment& environment,
                            const platform::SummaryRequest& request) {
                return QuotaSummary{entry, request}.body(environment);
            })
            .alertGauges([](const QuotaEntry& entry,
                            const platform::WidgetRenderingEnvironment& environment,
                            const platform::AlertRequest& request) {
                return QuotaAlerts{entry, request}.body(environment);
            })
            .configurationDisplayName("widgetName")
            .description("widgetDescription")
            .supportedFamilies(
                {platform::WidgetFamily::systemSmall, platform::WidgetFamily::systemMedium})
            .contentMarginsDisabled();
    }
};

}  // namespace oru
