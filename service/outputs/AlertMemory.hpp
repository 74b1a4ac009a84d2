#pragma once

// What the notifying output remembers of the quantities the widget watches (WidgetAlerts.hpp),
// from one publish to the next and across restarts: for each gauge, the level it stood at, and
// whether a notification of that level is still owed to the user.
//
// A gauge that falls to a deeper level is owed a notification of it. One that rises owes
// nothing, except a quota renewed (its reset moment passed), when renewals are asked for, and
// data that are current again. Staying at its level changes nothing: a publish with the same
// state, a reload or a restart announces nothing new. A notification stays owed until the
// notification server has taken it, so that one missed while no server ran is delivered when
// one comes. Gauges that have not been seen for 30 days are forgotten.

#include "platform/foundation/Date.hpp"
#include "platform/widgetkit/WidgetAlerts.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace oru::service {

struct RememberedGauge {
    int level = 0;
    bool owed = false;  // a notification of `level` has not reached the user yet
    std::optional<platform::Date> renewsAt;
    platform::Date seen;  // when it was last among the widget's gauges
    // The server's id of its last notification, which a newer one takes the place of.
    std::optional<std::uint32_t> notification;

    friend bool operator==(const RememberedGauge&, const RememberedGauge&) = default;
};

// By the gauges' keys.
using AlertMemory = std::map<std::string, RememberedGauge, std::less<>>;

// The memory once the widget's gauges at `now` are taken in.
[[nodiscard]] AlertMemory takeIn(const AlertMemory& memory, const platform::WidgetAlerts& alerts,
                                 platform::Date now, bool announceRenewals);

// The memory as its file holds it: a small JSON document.
[[nodiscard]] std::string encodeAlertMemory(const AlertMemory& memory);

// The memory a file holds; none when the bytes are not such a document, or hold anything out
// of its bounds (a level below 0 or above 100, a moment that is not finite, a notification id
// that is no unsigned 32-bit number, more than 10,000 gauges, a key of more than 4,096 bytes).
[[nodiscard]] std::optional<AlertMemory> decodeAlertMemory(std::string_view bytes);

}  // namespace oru::service
