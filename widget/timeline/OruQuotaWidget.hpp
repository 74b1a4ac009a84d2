#pragma once

// The one widget the extension declares: its kind, the provider that serves it and the view
// that draws its entries.

#include "model/WidgetConfig.hpp"
#include "platform/widgetkit/WidgetMain.hpp"
#include "widget/timeline/QuotaTimeline.hpp"
#include "widget/views/QuotaWidgetView.hpp"

#include <string>

namespace oru {

struct OruQuotaWidget {
    // The kind the bridge asks the widget service to reload.
    std::string kind{WidgetConfig::widgetKind};

    [[nodiscard]] platform::StaticConfiguration<QuotaTimeline> body() const {
        return {
            .kind = kind,
            .provider =
                [](const platform::WidgetEnvironment& environment) {
                    return QuotaTimeline(environment.clock, environment.fileManager);
                },
            .content =
                [](const QuotaEntry& entry, const platform::WidgetRenderingEnvironment& environment) {
                    return QuotaWidgetView{entry}.body(environment);
                },
        };
    }
};

}  // namespace oru
