#include "service/bus/PortalAppearance.hpp"

#include "service/bus/SessionConnection.hpp"

// The settings portal read over GDBus. Every failure (no bus, no portal, a timeout, an
// unexpected reply) ends in "no preference"; nothing here throws or aborts.

#include <gio/gio.h>

#include <chrono>
#include <string_view>
#include <utility>

namespace oru::service {

namespace views = platform::views;
namespace {

constexpr const char* portalService = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";
constexpr std::string_view appearanceNamespace = "org.freedesktop.appearance";
constexpr std::string_view colorSchemeKey = "color-scheme";
constexpr std::string_view contrastKey = "contrast";

// How long connecting to the bus, and each call to the portal, may take.
constexpr int timeoutMilliseconds = 1000;

// The uint32 inside `value`, however many variants wrap it; nullopt for any other type.
std::optional<guint32> unwrapUint32(GVariant* value) {
    GVariant* current = g_variant_ref(value);
    while (g_variant_classify(current) == G_VARIANT_CLASS_VARIANT) {
        GVariant* inner = g_variant_get_variant(current);
        g_variant_unref(current);
        current = inner;
    }
    std::optional<guint32> number;
    if (g_variant_classify(current) == G_VARIANT_CLASS_UINT32)
        number = g_variant_get_uint32(current);
    g_variant_unref(current);
    return number;
}

enum class ReadOutcome { value, unknownMethod, failed };

// Calls `method` (ReadOne or Read) for the appearance's `key`; on success `number` holds the
// value.
ReadOutcome readSetting(GDBusConnection* connection, const char* method, std::string_view key,
                        std::optional<guint32>& number) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, portalService, portalPath, settingsInterface, method,
        g_variant_new("(ss)", appearanceNamespace.data(), key.data()), nullptr,
        G_DBUS_CALL_FLAGS_NONE, timeoutMilliseconds, nullptr, &error);
    if (!reply) {
        bool unknownMethod =
            error && g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
        if (error) g_error_free(error);
        return unknownMethod ? ReadOutcome::unknownMethod : ReadOutcome::failed;
    }
    ReadOutcome outcome = ReadOutcome::failed;
    if (std::string_view(g_variant_get_type_string(reply)) == "(v)") {
        GVariant* value = g_variant_get_child_value(reply, 0);
        number = unwrapUint32(value);
        g_variant_unref(value);
        outcome = ReadOutcome::value;
    }
    g_variant_unref(reply);
    return outcome;
}

// The appearance's `key` as a number; none when it cannot be read or is of another type.
std::optional<guint32> readNumber(GDBusConnection* connection, std::string_view key) {
    std::optional<guint32> number;
    ReadOutcome outcome = readSetting(connection, "ReadOne", key, number);
    // Portals older than version 2 of the interface know only Read, whose value is wrapped
    // in one more variant.
    if (outcome == ReadOutcome::unknownMethod)
        outcome = readSetting(connection, "Read", key, number);
    if (outcome != ReadOutcome::value) return std::nullopt;
    return number;
}

// Delivers a SettingChanged signal of the colour scheme or the contrast to the observer in
// `userData`.
void onSettingChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                      GVariant* parameters, gpointer userData) {
    if (!parameters || std::string_view(g_variant_get_type_string(parameters)) != "(ssv)") return;
    const gchar* settingNamespace = nullptr;
    const gchar* key = nullptr;
    g_variant_get_child(parameters, 0, "&s", &settingNamespace);
    g_variant_get_child(parameters, 1, "&s", &key);
    if (appearanceNamespace != settingNamespace || (colorSchemeKey != key && contrastKey != key)) {
        return;
    }
    try {
        // A copy, so the observer may replace itself or destroy its PortalAppearance.
        std::function<void()> changed = *static_cast<std::function<void()>*>(userData);
        if (changed) changed();
    } catch (...) {
        // An exception must not unwind through GLib's C frames; the observer's failure is its own.
    }
}

}  // namespace

struct PortalAppearance::State {
    GDBusConnection* connection = nullptr;  // owned; nullptr when no bus could be reached
    // The subscription's user data is `changed`, which stays at one address for the State's
    // life. GDBus checks, before each delivery, that the subscription still exists, so once
    // unsubscribed (on the thread whose main context delivers) no callback can reach a
    // destroyed State.
    guint subscription = 0;
    std::function<void()> changed;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        unsubscribe();
        if (connection) g_object_unref(connection);
    }

    void unsubscribe() {
        if (subscription != 0) g_dbus_connection_signal_unsubscribe(connection, subscription);
        subscription = 0;
    }
};

std::unique_ptr<PortalAppearance> PortalAppearance::connect(
    const std::optional<std::string>& busAddress) {
    auto state = std::make_unique<State>();
    state->connection =
        connectSessionBus(busAddress, std::chrono::milliseconds(timeoutMilliseconds));
    return std::unique_ptr<PortalAppearance>(new PortalAppearance(std::move(state)));
}

PortalAppearance::PortalAppearance(std::unique_ptr<State> state) : state_(std::move(state)) {}
PortalAppearance::~PortalAppearance() = default;

std::optional<views::ColorScheme> PortalAppearance::preferredColorScheme() const {
    if (!state_ || !state_->connection) return std::nullopt;
    const std::optional<guint32> number = readNumber(state_->connection, colorSchemeKey);
    if (!number) return std::nullopt;
    switch (*number) {
        case 1: return views::ColorScheme::dark;
        case 2: return views::ColorScheme::light;
        default: return std::nullopt;
    }
}

std::optional<views::ColorSchemeContrast> PortalAppearance::preferredContrast() const {
    if (!state_ || !state_->connection) return std::nullopt;
    // No value asks for less contrast than usual: 0 and any other than 1 state no preference.
    if (readNumber(state_->connection, contrastKey) == 1U) {
        return views::ColorSchemeContrast::increased;
    }
    return std::nullopt;
}

void PortalAppearance::observeChanges(std::function<void()> changed) {
    if (!state_ || !state_->connection) return;
    state_->unsubscribe();
    // The callback runs from the main context that is the thread's default at this call.
    state_->changed = std::move(changed);
    state_->subscription = g_dbus_connection_signal_subscribe(
        state_->connection, portalService, settingsInterface, "SettingChanged", portalPath,
        appearanceNamespace.data(), G_DBUS_SIGNAL_FLAGS_NONE, onSettingChanged, &state_->changed,
        nullptr);
}

}  // namespace oru::service
