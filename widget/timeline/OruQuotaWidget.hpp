#pragma once

// The one widget the extension declares: its kind, and the provider that serves it.

#include "model/WidgetConfig.hpp"
#include "platform/widgetkit/WidgetMain.hpp"
#include "widget/timeline/QuotaTimeline.hpp"

#include <string>

namespace oru {

struct OruQuotaWidget {
    // The kind the bridge asks the widget service to reload.
    std::string kind{WidgetConfig::widgetKind};

    [[nodiscard]] platform::StaticConfiguration<QuotaTimeline> body() const {
        return {kind, [](const platform::WidgetEnvironment& environment) {
                    return QuotaTimeline(environment.clock, environment.fileManager);
                }};
    }
};

}  // namespace oru
