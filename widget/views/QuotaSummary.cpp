#include "widget/views/QuotaSummary.hpp"

#include "model/QuotaState.hpp"
#include "platform/foundation/IsolatedText.hpp"
#include "platform/foundation/OneLineText.hpp"
#include "widget/views/QuotaColumn.hpp"
#include "widget/views/QuotaWidgetView.hpp"

#include <optional>
#include <utility>
#include <vector>

namespace oru {

namespace {

platform::WidgetSummary summary(std::string_view text, std::string className, std::string alt,
                                std::optional<int> percentage = std::nullopt) {
    return platform::WidgetSummary{.text = platform::oneLineText(text),
                                   .classes = {std::move(className)},
                                   .percentage = percentage,
                                   .alt = std::move(alt)};
}

}  // namespace

platform::WidgetSummary QuotaSummary::body(
    const platform::WidgetRenderingEnvironment& environment) const {
    const QuotaWidgetStrings strings = widgetStrings(entry, environment);
    const std::vector<QuotaReport> shown = entry.snapshot().selectedReports(1);
    if (shown.empty()) {
        // What the small widget says in its empty state, the pin's notice included.
        return summary(strings.text(entry.snapshot().emptyMessage(entry.date)), "empty", "empty");
    }

    const QuotaReport& report = shown.front();
    // Every value stands isolated in the line, so that no direction control in a name reaches
    // the words or the figure beside it.
    const std::string provider = platform::isolatedText(report.providerName);
    const auto state = [&](std::string_view key) {
        return strings.text("summaryState", provider, strings.text(key));
    };
    const auto share = [&](const std::string& figure) {
        return strings.text("summaryShare", provider, platform::isolatedText(figure));
    };

    switch (quotaState(entry.snapshot(), report, entry.date)) {
        case QuotaState::stale: return summary(state("stale"), "stale", "stale");
        case QuotaState::unavailable:
            return summary(state("unavailable"), "unavailable", "unavailable");
        case QuotaState::windows: {
            const auto remaining = report.windows.front().remaining(entry.date);
            if (!remaining) return summary(state("remainingUnknown"), "normal", "normal");
            const std::string level = isLowPercentage(*remaining) ? "low" : "normal";
            return summary(share(remainingFigure(*remaining, strings)), level, level,
                           remainingWholePercent(*remaining));
        }
        case QuotaState::balance: {
            const auto figure = balanceFigure(report.balances.front(), strings);
            return summary(
                figure ? share(figure->amount + " " + figure->unit) : state("balanceUnknown"),
                "normal", "balance");
        }
        case QuotaState::noQuota: break;
    }
    return summary(state("noQuota"), "empty", "noquota");
}

}  // namespace oru
