/*
 * Turns each D-Bus call that the service's callback delivers into a reply, and keeps a record of
 * the Notify calls for the test to inspect. Control enters through answer, which picks a branch by
 * method name and finishes the invocation there. A test reads the records with received, takes an
 * id from one and passes it to invokeDefaultAction, which sends the signal out through the same
 * service. The records and the id counter share one mutex, so a test may read while a call is
 * being answered.
 */
#pragma once

// A notification server of the test's own on a private bus (PrivateBus, FakePortal.hpp): it owns
// org.freedesktop.Notifications, records every Notify call with its arguments and hints, answers
// with ids of its own, and can say that the user clicked a notification.

#include "support/FakeBusService.hpp"

#include <gio/gio.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace oru::testing {

struct ReceivedNotification {
    std::string appName;
    // 0 asks for a new notification; another value names the one to replace.
    std::uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    // Stays empty when the hint is missing or is not a byte, so a test can tell "no urgency" from
    // urgency 0.
    std::optional<int> urgency;
    std::optional<std::string> desktopEntry;
    std::uint32_t id = 0;  // what the server answered
};

class FakeNotificationServer {
public:
    // The callback captures this, so the object must stay where it was built; its mutex already
    // rules out copying and moving.
    FakeNotificationServer(const std::string& address, std::vector<std::string> capabilities)
        : capabilities_(std::move(capabilities)),
          service_(address, serverName, serverPath, interfaceXml,
                   [this](const std::string& method, GVariant* parameters,
                          GDBusMethodInvocation* invocation) {
                       answer(method, parameters, invocation);
                   }) {}

    // Returns a copy, so the caller can go through it without the lock while further calls are
    // appended.
    [[nodiscard]] std::vector<ReceivedNotification> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // Says that the user clicked the notification `id`, and returns once the bus has it.
    void invokeDefaultAction(std::uint32_t id) {
        // The id is not compared with the recorded ones: a signal for an unknown id goes out as
        // well.
        service_.emit(serverName, "ActionInvoked", g_variant_new("(us)", id, "default"));
    }

private:
    static constexpr const char* serverName = "org.freedesktop.Notifications";
    static constexpr const char* serverPath = "/org/freedesktop/Notifications";
    // The in arguments of Notify spell (susssasa{sv}i), the tuple that answer unpacks. Change both
    // together, as g_variant_get needs a format that fits the value.
    static constexpr const char* interfaceXml = R"(<node>
  <interface name='org.freedesktop.Notifications'>
    <method name='GetCapabilities'><arg type='as' direction='out'/></method>
    <method name='Notify'>
      <arg type='s' direction='in'/><arg type='u' direction='in'/>
      <arg type='s' direction='in'/><arg type='s' direction='in'/>
      <arg type='s' direction='in'/><arg type='as' direction='in'/>
      <arg type='a{sv}' direction='in'/><arg type='i' direction='in'/>
      <arg type='u' direction='out'/>
    </method>
    <method name='CloseNotification'><arg type='u' direction='in'/></method>
    <method name='GetServerInformation'>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
      <arg type='s' direction='out'/><arg type='s' direction='out'/>
    </method>
    <signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>
    <signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>
  </interface>
</node>)";

    void answer(const std::string& name, GVariant* parameters, GDBusMethodInvocation* invocation) {
        if (name == "GetCapabilities") {
            GVariantBuilder names;
            g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
            for (const std::string& capability : capabilities_)
                g_variant_builder_add(&names, "s", capability.c_str());
            // Building the tuple consumes the builder, so it needs no clearing. Returning a value
            // also gives up the invocation, so a branch must do it exactly once.
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &names));
        } else if (name == "Notify") {
            ReceivedNotification received;
            const gchar* appName = nullptr;
            const gchar* appIcon = nullptr;
            const gchar* summary = nullptr;
            const gchar* body = nullptr;
            GVariantIter* actions = nullptr;
            GVariant* hints = nullptr;
            gint32 timeout = 0;
            // The & strings point into parameters and are not freed, while the iterator and the
            // hints are the caller's to release. The timeout is read only because the format must
            // cover the whole tuple.
            g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &appName, &received.replacesId,
                          &appIcon, &summary, &body, &actions, &hints, &timeout);
            received.appName = appName;
            received.appIcon = appIcon;
            received.summary = summary;
            received.body = body;
            const gchar* action = nullptr;
            while (g_variant_iter_next(actions, "&s", &action))
                received.actions.emplace_back(action);
            g_variant_iter_free(actions);
            guchar urgency = 0;
            if (g_variant_lookup(hints, "urgency", "y", &urgency)) received.urgency = urgency;
            const gchar* entry = nullptr;
            // The string found belongs to the hints, so it is copied before they are released.
            if (g_variant_lookup(hints, "desktop-entry", "&s", &entry))
                received.desktopEntry = entry;
            g_variant_unref(hints);
            std::lock_guard lock(mutex_);
            // A replacement keeps its id and leaves the counter alone: calls replacing 0, 0, 1 and
            // 0 are answered 1, 2, 1 and 3.
            received.id = received.replacesId != 0 ? received.replacesId : ++lastId_;
            // Stored before the reply goes out, so a client that has its id can count on received
            // showing the call. A replacement adds a record rather than overwriting the earlier
            // one.
            received_.push_back(received);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", received.id));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(ssss)", "fake", "oru tests", "1", "1.2"));
        } else {
            // CloseNotification ends here: an empty reply, and nothing recorded.
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    std::vector<std::string> capabilities_;
    std::mutex mutex_;
    std::vector<ReceivedNotification> received_;  // guarded by mutex_
    std::uint32_t lastId_ = 0;                    // guarded by mutex_
    FakeBusService service_;                      // last: it calls on the members above
};

}  // namespace oru::testing
