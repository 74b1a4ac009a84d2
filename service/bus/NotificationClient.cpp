/*
 * Sends desktop notifications over the session bus without blocking on the server, and opens a
 * notification's URL when it is clicked. A send first needs the server's capabilities, which are
 * asked for once and then shape each message; sends made before that answer queue up behind the
 * one question. The answer to Notify brings the server's id, under which the URL is kept for a
 * later click. GLib's callbacks reach the shared state through weak holds, so answers and clicks
 * arrive only while the main context runs, and one that outlasts the client does nothing.
 */
#include "service/bus/NotificationClient.hpp"

#include "service/bus/SessionConnection.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <utility>
#include <vector>

namespace oru::service {

namespace {

constexpr const char* serverName = "org.freedesktop.Notifications";
constexpr const char* serverPath = "/org/freedesktop/Notifications";
constexpr const char* serverInterface = "org.freedesktop.Notifications";
// How long connecting to the bus may take, and how long a server may take to answer a call.
constexpr std::chrono::milliseconds connectTimeout{1000};
constexpr int callTimeoutMilliseconds = 5000;

enum class Urgency : guchar { low = 0, normal = 1, critical = 2 };

}  // namespace

// Shared with the calls in flight, which hold it weakly: one that answers after the client is
// gone finds nothing to report to.
struct NotificationClient::State {
    GDBusConnection* connection = nullptr;  // owned
    NotificationSender sender;
    guint watch = 0;
    guint actions = 0;
    std::function<void()> appeared;
    // The server's capabilities, once asked; forgotten when the server changes.
    std::optional<std::vector<std::string>> capabilities;
    // What waits for the capabilities to be known.
    std::vector<std::function<void()>> waiting;
    // True from the GetCapabilities call until it is answered or fails, so that several early
    // sends share one call.
    bool asking = false;
    // The notifications this client sent with a URL, by the server's ids: a click opens it.
    std::map<std::uint32_t, std::string> urls;
    // The notifications sent whose answer has not come.
    int unanswered = 0;

    State() = default;
    // A copy would end the same subscriptions and release the same connection a second time.
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // Unsubscribing needs the connection, so the connection is released last. An id of 0 means
    // that step was never set up and is skipped.
    ~State() {
        if (actions != 0) g_dbus_connection_signal_unsubscribe(connection, actions);
        if (watch != 0) g_bus_unwatch_name(watch);
        if (connection) g_object_unref(connection);
    }

    // Also false while the capabilities are unknown, so the answer means something only inside a
    // callback run by withCapabilities().
    [[nodiscard]] bool can(std::string_view capability) const {
        return capabilities && std::ranges::find(*capabilities, capability) != capabilities->end();
    }
};

namespace {

using State = NotificationClient::State;

// A weak hold on the state, for GLib's C callbacks.
struct Hold {
    std::weak_ptr<State> state;
    std::function<void(std::optional<std::uint32_t>)> sent;  // Notify's caller, if any
    std::optional<std::string> url;                          // what the notification opens
};

// Runs once for each GetCapabilities call, also when it fails or times out; the unique_ptr frees
// the hold on every path.
void onCapabilities(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Hold> hold(static_cast<Hold*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    const auto state = hold->state.lock();
    if (!state) {
        if (reply) g_variant_unref(reply);
        return;
    }
    std::vector<std::string> capabilities;
    if (reply) {
        GVariant* names = g_variant_get_child_value(reply, 0);
        gsize count = 0;
        // Only the array is freed here: the strings belong to `names`, so they are copied before
        // it is released.
        const gchar** strings = g_variant_get_strv(names, &count);
        for (gsize index = 0; index < count; ++index) capabilities.emplace_back(strings[index]);
        g_free(static_cast<gpointer>(strings));
        g_variant_unref(names);
        g_variant_unref(reply);
    }
    // No answer: a server that does not say what it can is sent plain notifications.
    state->capabilities = std::move(capabilities);
    state->asking = false;
    // The queue is moved out after the capabilities are set, so a send made by one of these
    // callbacks goes straight out and cannot change the list being walked.
    auto waiting = std::exchange(state->waiting, {});
    for (auto& send : waiting) send();
}

// Calls `then` once the server's capabilities are known.
void withCapabilities(const std::shared_ptr<State>& state, std::function<void()> then) {
    // With the capabilities known, `then` runs before this function returns; otherwise it runs
    // later, from onCapabilities().
    if (state->capabilities) {
        then();
        return;
    }
    state->waiting.push_back(std::move(then));
    if (state->asking) return;
    state->asking = true;
    g_dbus_connection_call(state->connection, serverName, serverPath, serverInterface,
                           "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, callTimeoutMilliseconds, nullptr,
                           &onCapabilities, new Hold{state, {}});
}

void onNotified(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Hold> hold(static_cast<Hold*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // Stays empty when the call failed or timed out, which is how the sender learns of it.
    std::optional<std::uint32_t> id;
    if (reply) {
        guint32 number = 0;
        g_variant_get(reply, "(u)", &number);
        id = number;
        g_variant_unref(reply);
    }
    if (error) g_error_free(error);
    const auto state = hold->state.lock();
    if (!state) return;
    // A failure counts as an answer too; otherwise finish() would wait out its whole limit for it.
    --state->unanswered;
    // If the server reuses id 7 for a replacement with a new URL, a click on 7 opens the new one.
    if (id && hold->url) state->urls.insert_or_assign(*id, *hold->url);
    if (hold->sent) hold->sent(id);
}

void onActionInvoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                     GVariant* parameters, gpointer data) {
    const auto state = static_cast<Hold*>(data)->state.lock();
    // The signal's arguments are whatever the sender put in, and g_variant_get() needs a value
    // that fits its format, so the type is checked first.
    if (!state || !parameters ||
        std::string_view(g_variant_get_type_string(parameters)) != "(us)") {
        return;
    }
    guint32 id = 0;
    const gchar* action = nullptr;
    // With "&s" the action points into `parameters`: it is not freed and must not be kept beyond
    // this call.
    g_variant_get(parameters, "(u&s)", &id, &action);
    const auto url = state->urls.find(id);
    // An id this client has no URL for, such as that of another program's notification, is
    // ignored, and so is any action but the default one.
    if (std::string_view(action) != "default" || url == state->urls.end()) return;
    g_app_info_launch_default_for_uri_async(url->second.c_str(), nullptr, nullptr, nullptr,
                                            nullptr);
}

void onServerAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer data) {
    const auto state = static_cast<Hold*>(data)->state.lock();
    if (!state) return;
    // Another server may say it can other things.
    if (!state->asking) state->capabilities.reset();
    if (state->appeared) {
        // A copy: the observer may replace itself.
        const std::function<void()> appeared = state->appeared;
        appeared();
    }
}

void onServerVanished(GDBusConnection*, const gchar*, gpointer data) {
    const auto state = static_cast<Hold*>(data)->state.lock();
    if (state && !state->asking) state->capabilities.reset();
}

// A subscription's hold serves many signals, so the callbacks leave it alone and GLib frees it
// through this once the subscription ends.
void releaseHold(gpointer data) {
    delete static_cast<Hold*>(data);
}

}  // namespace

// Each subscription gets a hold of its own, since each is released separately. From the moment the
// connection is stored, the state owns it.
std::expected<std::unique_ptr<NotificationClient>, std::string> NotificationClient::connect(
    const NotificationSender& sender, const std::optional<std::string>& busAddress) {
    GDBusConnection* connection = connectSessionBus(busAddress, connectTimeout);
    if (!connection) return std::unexpected(std::string("no session bus to reach"));
    auto state = std::make_shared<State>();
    state->connection = connection;
    state->sender = sender;
    state->actions = g_dbus_connection_signal_subscribe(
        connection, serverName, serverInterface, "ActionInvoked", serverPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, &onActionInvoked, new Hold{state, {}}, &releaseHold);
    // Watching does not start a server. GLib also reports one that is already running, so the
    // observer hears of it too.
    state->watch = g_bus_watch_name_on_connection(
        connection, serverName, G_BUS_NAME_WATCHER_FLAGS_NONE, &onServerAppeared, &onServerVanished,
        new Hold{state, {}}, &releaseHold);
    return std::unique_ptr<NotificationClient>(new NotificationClient(std::move(state)));
}

NotificationClient::NotificationClient(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Drops the client's share of the state, which ends the subscriptions. Sends still queued are
// discarded and their `sent` is not called.
NotificationClient::~NotificationClient() = default;

void NotificationClient::send(const DesktopNotification& notification,
                              std::function<void(std::optional<std::uint32_t>)> sent) {
    // Counted before the capabilities are known, so that finish() also waits for sends still in
    // the queue.
    ++state_->unanswered;
    // The queue lives inside the state, so a strong pointer captured here would make the state
    // keep itself alive. The notification is copied because the caller's may be gone by then.
    withCapabilities(state_, [weak = std::weak_ptr<State>(state_), notification,
                              sent = std::move(sent)]() mutable {
        const auto state = weak.lock();
        if (!state) return;
        gchar* escaped = g_markup_escape_text(notification.body.c_str(), -1);
        // A server that reads markup would take a "<" in the text for a tag, so it gets the
        // escaped form; others would show the escapes literally and get the plain text. The result
        // is a copy, so `escaped` can be freed next.
        const std::string body = state->can("body-markup") ? escaped : notification.body;
        g_free(escaped);

        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        // Actions go in pairs, a key and then its label. The key "default" stands for a click on
        // the notification itself and is what onActionInvoked() looks for.
        if (state->can("actions") && notification.url) {
            g_variant_builder_add(&actions, "s", "default");
            g_variant_builder_add(&actions, "s", state->sender.appName.c_str());
        }
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        // The hint has to be a byte, not an integer, hence the cast to guchar.
        g_variant_builder_add(&hints, "{sv}", "urgency",
                              g_variant_new_byte(static_cast<guchar>(
                                  notification.critical ? Urgency::critical : Urgency::normal)));
        if (!state->sender.desktopEntry.empty()) {
            g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                                  g_variant_new_string(state->sender.desktopEntry.c_str()));
        }
        // A `replaces` of 0 asks for a new notification, and the final -1 leaves it to the server
        // how long it is shown. g_variant_new() uses up both builders, so they need no clearing.
        g_dbus_connection_call(
            state->connection, serverName, serverPath, serverInterface, "Notify",
            g_variant_new("(susssasa{sv}i)", state->sender.appName.c_str(),
                          notification.replaces.value_or(0), state->sender.icon.c_str(),
                          notification.summary.c_str(), body.c_str(), &actions, &hints, -1),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, callTimeoutMilliseconds, nullptr,
            &onNotified, new Hold{state, std::move(sent), notification.url});
    });
}

// Replaces any earlier observer. A server already reported is not reported again, so set this
// before the main loop runs.
void NotificationClient::observeServer(std::function<void()> appeared) {
    state_->appeared = std::move(appeared);
}

// Returns at once when nothing is unanswered, and otherwise at the limit at the latest, give or
// take one callback. The steady clock keeps the limit true when the wall clock is set.
void NotificationClient::finish(std::chrono::milliseconds limit) {
    // The answers come through the thread's default main context, which nothing else runs
    // while the service ends.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (state_->unanswered > 0 && std::chrono::steady_clock::now() < deadline) {
        // The iteration does not block, since a blocking one could sleep past the deadline; when
        // nothing was ready, a pause of 1 ms keeps the loop from spinning.
        if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
}

}  // namespace oru::service
