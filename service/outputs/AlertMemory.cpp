/*
 * Carries what is remembered of each gauge from one publish to the next, and turns that memory
 * into JSON text and back. The functions hold no state: takeIn returns a new memory and leaves the
 * one it was given as it was. It hears nothing of deliveries, so clearing `owed` once a
 * notification is taken, or storing a new id, happens outside it. Reading is all or nothing: one
 * bad entry refuses the whole document.
 */
#include "service/outputs/AlertMemory.hpp"

#include <boost/json.hpp>

#include <cmath>
#include <limits>
#include <utility>

namespace oru::service {
namespace {

using platform::Date;
using platform::GaugeKind;
using platform::Seconds;

constexpr Seconds forgottenAfter{30.0 * 24 * 60 * 60};
// Written into each document and compared on reading, so raising it makes every file written
// before decode to none.
constexpr int formatVersion = 1;
constexpr std::size_t mostGauges = 10'000;
constexpr std::size_t longestKey = 4'096;
constexpr int deepestLevel = 100;

// Whether a gauge's return above every threshold is told: data current again always, a quota
// when it was renewed and renewals are asked for, more credit never.
bool returnIsTold(const platform::AlertGauge& gauge, const RememberedGauge& before, Date now,
                  bool announceRenewals) {
    // The remembered reset moment is tested, not the gauge's new one, which may already name the
    // next period. With a remembered reset at 12:00, a return seen at 12:05 is told and one seen
    // at 11:00 is not.
    switch (gauge.kind) {
        case GaugeKind::data: return true;
        case GaugeKind::quota:
            return announceRenewals && before.renewsAt.has_value() && *before.renewsAt <= now;
        case GaugeKind::balance: return false;
    }
    return false;
}

double secondsOf(Date moment) {
    return moment.time_since_epoch().count();
}

std::optional<Date> momentOf(const boost::json::value* value) {
    // An absent member and one of the wrong type both give none; a caller that must tell them
    // apart tests the pointer too, as decodeAlertMemory does for `renewsAt`.
    if (value == nullptr || !value->is_number()) return std::nullopt;
    const double seconds = value->to_number<double>();
    if (!std::isfinite(seconds)) return std::nullopt;
    return Date{Seconds{seconds}};
}

// A notification's id as the server gave it: an unsigned 32-bit number.
std::optional<std::uint32_t> notificationId(const boost::json::value* value) {
    if (value == nullptr) return std::nullopt;
    constexpr auto largest = std::numeric_limits<std::uint32_t>::max();
    // Boost.JSON parses an integer as int64 when it fits, but a value built from an unsigned
    // number has the uint64 kind, so both are tested. 4294967295 is taken, 4294967296 and -1 are
    // not.
    if (value->is_int64() && value->as_int64() >= 0 && value->as_int64() <= largest) {
        return static_cast<std::uint32_t>(value->as_int64());
    }
    if (value->is_uint64() && value->as_uint64() <= largest) {
        return static_cast<std::uint32_t>(value->as_uint64());
    }
    return std::nullopt;
}

}  // namespace

AlertMemory takeIn(const AlertMemory& memory, const platform::WidgetAlerts& alerts, Date now,
                   bool announceRenewals) {
    AlertMemory taken;
    for (const auto& [key, remembered] : memory) {
        // A gauge last seen exactly 30 days ago is already dropped. If it is in this publish too,
        // it starts afresh below.
        if (now - remembered.seen < forgottenAfter) taken.emplace(key, remembered);
    }
    for (const platform::AlertGauge& gauge : alerts.gauges) {
        const auto found = taken.find(gauge.key);
        // A gauge not remembered counts as level 0 with nothing owed: first met at level 2 it is
        // announced, at level 0 it is not. A key repeated in one publish is compared with its
        // earlier entry.
        const RememberedGauge before = found != taken.end() ? found->second : RememberedGauge{};
        RememberedGauge after{.level = gauge.level,
                              .owed = before.owed,
                              .renewsAt = gauge.renewsAt,
                              .seen = now,
                              .notification = before.notification};
        if (gauge.level > before.level) {
            after.owed = true;
        } else if (gauge.level < before.level) {
            // A rise that stops short of 0, say from 3 to 1, also cancels a notification still
            // undelivered. At an unchanged level neither branch runs, and `owed` stays as it was.
            after.owed = gauge.level == 0 && returnIsTold(gauge, before, now, announceRenewals);
        }
        taken.insert_or_assign(gauge.key, after);
    }
    return taken;
}

std::string encodeAlertMemory(const AlertMemory& memory) {
    boost::json::array gauges;
    for (const auto& [key, remembered] : memory) {
        boost::json::object gauge{{"key", key},
                                  {"level", remembered.level},
                                  {"owed", remembered.owed},
                                  {"seen", secondsOf(remembered.seen)}};
        // Left out when empty, not written as null: the decoder refuses a null here, and for
        // `notification` too.
        if (remembered.renewsAt) gauge["renewsAt"] = secondsOf(*remembered.renewsAt);
        if (remembered.notification) gauge["notification"] = *remembered.notification;
        gauges.push_back(std::move(gauge));
    }
    return boost::json::serialize(
               boost::json::object{{"version", formatVersion}, {"gauges", std::move(gauges)}}) +
           "\n";
}

std::optional<AlertMemory> decodeAlertMemory(std::string_view bytes) {
    boost::system::error_code error;
    const boost::json::value document = boost::json::parse(bytes, error);
    if (error || !document.is_object()) return std::nullopt;
    const auto& root = document.as_object();
    const auto* version = root.if_contains("version");
    const auto* gauges = root.if_contains("gauges");
    if (version == nullptr || !version->is_int64() || version->as_int64() != formatVersion ||
        gauges == nullptr || !gauges->is_array() || gauges->as_array().size() > mostGauges) {
        return std::nullopt;
    }
    AlertMemory memory;
    for (const boost::json::value& entry : gauges->as_array()) {
        if (!entry.is_object()) return std::nullopt;
        const auto& gauge = entry.as_object();
        const auto* key = gauge.if_contains("key");
        const auto* level = gauge.if_contains("level");
        const auto* owed = gauge.if_contains("owed");
        const auto seen = momentOf(gauge.if_contains("seen"));
        const auto* renews = gauge.if_contains("renewsAt");
        const auto renewsAt = momentOf(renews);
        const auto notification = notificationId(gauge.if_contains("notification"));
        // Each pointer and type is tested before the value is read, so the order within each group
        // matters. The two optional members may be absent, but one that is present and unreadable
        // refuses the document.
        if (key == nullptr || !key->is_string() || key->as_string().size() > longestKey ||
            level == nullptr || !level->is_int64() || level->as_int64() < 0 ||
            level->as_int64() > deepestLevel || owed == nullptr || !owed->is_bool() || !seen ||
            (renews != nullptr && !renewsAt) || (gauge.contains("notification") && !notification)) {
            return std::nullopt;
        }
        memory.insert_or_assign(std::string(key->as_string()),
                                RememberedGauge{.level = static_cast<int>(level->as_int64()),
                                                .owed = owed->as_bool(),
                                                .renewsAt = renewsAt,
                                                .seen = *seen,
                                                .notification = notification});
    }
    return memory;
}

}  // namespace oru::service
