#pragma once

// What a widget warns its user of, for the desktop's notifications. For an entry and the
// thresholds asked for, the widget says how deep each quantity it watches has fallen (a quota's
// share, a balance, the data's age): its level, and the words a notification of that level
// says. The widget remembers nothing: the output that notifies keeps the levels it announced,
// and announces a quantity again only once it has risen above a level and fallen to it again.

#include "platform/foundation/Date.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace oru::platform {

// What the notifying output asks of the widget.
struct AlertRequest {
    // The wall clock's present: the data's age counts from it.
    Date now;
    // Shares left, in percent, that each warn when first reached, from the highest down, such
    // as {20, 5}.
    std::vector<double> shareThresholds;
    // Amounts left that warn when first reached, by the unit they are counted in.
    std::vector<std::pair<std::string, double>> balanceThresholds;
    // How long the data may stay out of date before that is announced; none: never.
    std::optional<Seconds> staleAfter;

    friend bool operator==(const AlertRequest&, const AlertRequest&) = default;
};

// What kind of quantity a gauge watches, which says what its return above every threshold
// means: a renewed quota (announced when asked for), more credit (announced never), data
// arriving again (announced always).
enum class GaugeKind { quota, balance, data };

enum class AlertUrgency { normal, critical };

// One quantity the widget watches, as it stands at the entry.
struct AlertGauge {
    // The quantity's lasting identity across snapshots, such as a report's and a window's id.
    std::string key;
    GaugeKind kind = GaugeKind::quota;
    // 0: above every threshold; k: at or below the k-th threshold; for a quota, the number of
    // thresholds and one more: run out.
    int level = 0;
    // When the quantity is renewed, if the widget knows: a return to level 0 after this moment
    // is a renewal.
    std::optional<Date> renewsAt;
    // The notification of this level (of level 0: that the quantity is back).
    std::string summary;
    std::string body;
    AlertUrgency urgency = AlertUrgency::normal;

    friend bool operator==(const AlertGauge&, const AlertGauge&) = default;
};

struct WidgetAlerts {
    std::vector<AlertGauge> gauges;
    // When a level changes with the clock alone (the data turning old enough), if one does
    // before the next entry.
    std::optional<Date> refreshAt;
    // What a click on one of its notifications opens, if anything.
    std::optional<std::string> url;

    friend bool operator==(const WidgetAlerts&, const WidgetAlerts&) = default;
};

}  // namespace oru::platform
