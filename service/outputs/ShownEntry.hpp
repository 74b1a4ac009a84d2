#pragma once

// The entry that the service shows now, as every output is handed it: an entry of the timeline
// received last, its dates in the system's time zone, the scheme the desktop prefers, and the
// contrast it is drawn in. It lays the entry out for a size and a scheme once, however many
// outputs ask for it.

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/views/Color.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/TextMeasurer.hpp"
#include "platform/widgetkit/AnyTimeline.hpp"
#include "platform/widgetkit/ServedWidget.hpp"
#include "platform/widgetkit/WidgetAlerts.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"
#include "service/outputs/Placement.hpp"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oru::service {

// What drawing any entry takes besides the entry: the widget's own resources, the user's
// languages, and how texts are measured; none in a service that draws nothing (that only
// writes lines for a bar), which lays nothing out.
struct DrawingResources {
    std::shared_ptr<const platform::Bundle> bundle;
    std::vector<std::string> languages;
    const platform::views::TextMeasurer* measurer = nullptr;
};

class ShownEntry {
public:
    // The entry at `index` of `timeline`, which must outlive this value like the other
    // references given, drawn in `contrast` in every size and scheme.
    ShownEntry(const platform::ServedWidget& widget, const platform::AnyTimeline& timeline,
               std::size_t index, platform::TimeZone timeZone,
               std::optional<platform::views::ColorScheme> preferredScheme,
               platform::views::ColorSchemeContrast contrast, const DrawingResources& resources);

    [[nodiscard]] const platform::ServedWidget& widget() const { return widget_; }

    // What the widget's view is given when it draws the entry in a size and a scheme, in the
    // entry's contrast.
    [[nodiscard]] platform::WidgetRenderingEnvironment environment(
        WidgetFamily family, platform::views::ColorScheme scheme) const;

    // The entry's content placed in the widget and laid out at the size's dimensions; only in a
    // service that draws (its resources have a measurer).
    [[nodiscard]] const platform::views::LaidOutView& laidOut(
        WidgetFamily family, platform::views::ColorScheme scheme) const;
    [[nodiscard]] const platform::views::LaidOutView& laidOut(const Placement& placement) const {
        return laidOut(placement.family, scheme(placement));
    }

    // The scheme a placement is drawn in while this entry is shown.
    [[nodiscard]] platform::views::ColorScheme scheme(const Placement& placement) const {
        return schemeOf(placement.appearance, preferredScheme_);
    }

    // The entry in a few words, as it reads in a size; none when the widget offers no text form.
    // The function stays valid once this entry is gone: a bar's words are asked for again
    // while the entry is shown, as the clock moves on.
    using Summarize =
        std::function<std::optional<platform::WidgetSummary>(const platform::SummaryRequest&)>;
    [[nodiscard]] Summarize summary(WidgetFamily family) const;

    // What the entry warns of; none when the widget warns of nothing. Like the summary, the
    // function outlives the entry: the data's age is asked about again as the clock moves on.
    using Gauge =
        std::function<std::optional<platform::WidgetAlerts>(const platform::AlertRequest&)>;
    [[nodiscard]] Gauge alerts() const;

private:
    struct Layout {
        WidgetFamily family;
        platform::views::ColorScheme scheme;
        platform::views::LaidOutView tree;
    };

    const platform::ServedWidget& widget_;
    const platform::AnyTimeline& timeline_;
    std::size_t index_;
    platform::TimeZone timeZone_;
    std::optional<platform::views::ColorScheme> preferredScheme_;
    platform::views::ColorSchemeContrast contrast_;
    const DrawingResources& resources_;
    // The layouts made so far; a deque, so that handed-out references stay valid.
    mutable std::deque<Layout> layouts_;
};

}  // namespace oru::service
