#pragma once

// Drawing the widget's views without pixels: a string table whose texts name their keys, and
// layout with fixed text metrics.

#include "model/QuotaWidgetStrings.hpp"
#include "platform/views/Layout.hpp"

#include "support/FixedMetricsTextMeasurer.hpp"
#include "support/TemporaryDirectory.hpp"

namespace oru::testing {

// Resources whose English table spells out the keys that take arguments, so a test sees which
// key was asked for with which arguments: "sourceRemaining(5 hours)". Every other key shows as
// itself, except "tokens", which reads "tok".
class KeyNamingResources {
public:
    KeyNamingResources() {
        writeFile(directory_ / "en.lproj" / "Localizable.strings",
                  R"table("sourceRemaining" = "sourceRemaining(%@)";
                     "resetsAt" = "resetsAt(%@)";
                     "sourceAmount" = "sourceAmount(%@, %@)";
                     "tokens" = "tok";)table");
        writeFile(directory_ / "ar.lproj" / "Localizable.strings", R"("title" = "arabic title";)");
        bundle_ = platform::Bundle::open(directory_.path());
    }

    [[nodiscard]] const std::shared_ptr<const platform::Bundle>& bundle() const { return bundle_; }
    [[nodiscard]] QuotaWidgetStrings strings(std::optional<std::string> language = "en") const {
        return QuotaWidgetStrings(language, bundle_, {"en"});
    }

private:
    TemporaryDirectory directory_;
    std::shared_ptr<const platform::Bundle> bundle_;
};

inline platform::views::LaidOutView laidOut(const platform::views::View& view,
                                            platform::views::Size size) {
    static const platform::views::FixedMetricsTextMeasurer measurer;
    return platform::views::layout(view, size, measurer);
}

}  // namespace oru::testing
