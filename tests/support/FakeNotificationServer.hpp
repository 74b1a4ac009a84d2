#pragma once

// A notification server of the test's own on a private bus (PrivateBus, FakePortal.hpp): it owns
// org.freedesktop.Notifications, records every Notify call with its arguments and hints, answers
// with ids of its own, and can say that the user clicked a notification. Like the fake portal,
// it serves from a thread of its own.

#include "support/FakePortal.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace oru::testing {

struct ReceivedNotification {
    std::string appName;
    std::uint32_t replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::optional<int> urgency;
    std::optional<std::string> desktopEntry;
    std::uint32_t id = 0;  // what the server answered
};

class FakeNotificationServer {
public:
    FakeNotificationServer(const std::string& address, std::vector<std::string> capabilities)
        : address_(address),
          capabilities_(std::move(capabilities)),
          context_(g_main_context_new()),
          loop_(g_main_loop_new(context_, FALSE)) {
        using namespace std::chrono_literals;
        std::future<bool> ready = ready_.get_future();
        thread_ = std::thread([this] { serve(); });
        if (ready.wait_for(10s) != std::future_status::ready || !ready.get())
            ADD_FAILURE() << "the fake notification server could not own " << serverName;
    }
    FakeNotificationServer(const FakeNotificationServer&) = delete;
    FakeNotificationServer& operator=(const FakeNotificationServer&) = delete;
    ~FakeNotificationServer() {
        g_main_loop_quit(loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
    }

    [[nodiscard]] std::vector<ReceivedNotification> received() {
        std::lock_guard lock(mutex_);
        return received_;
    }

    // Says that the user clicked the notification `id`, and returns once the bus has it.
    void invokeDefaultAction(std::uint32_t id) {
        g_dbus_connection_emit_signal(connection_, nullptr, serverPath, serverName, "ActionInvoked",
                                      g_variant_new("(us)", id, "default"), nullptr);
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }

private:
    static constexpr const char* serverName = "org.freedesktop.Notifications";
    static constexpr const char* serverPath = "/org/freedesktop/Notifications";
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

    void serve() {
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        connection_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = nullptr;
        guint registration = 0;
        guint ownership = 0;
        if (connection_) {
            node = g_dbus_node_info_new_for_xml(interfaceXml, nullptr);
            static const GDBusInterfaceVTable vtable{
                &FakeNotificationServer::onMethodCall, nullptr, nullptr, {}};
            registration = g_dbus_connection_register_object(
                connection_, serverPath, node->interfaces[0], &vtable, this, nullptr, &error);
            ownership = g_bus_own_name_on_connection(
                connection_, serverName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                &FakeNotificationServer::onNameAcquired, &FakeNotificationServer::onNameLost, this,
                nullptr);
        }
        if (error) g_error_free(error);
        if (registration == 0) ready_.set_value(false);
        else g_main_loop_run(loop_);

        if (ownership != 0) g_bus_unown_name(ownership);
        if (registration != 0) g_dbus_connection_unregister_object(connection_, registration);
        if (node) g_dbus_node_info_unref(node);
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        while (g_main_context_iteration(context_, FALSE)) {}
        g_main_context_pop_thread_default(context_);
    }

    static void onNameAcquired(GDBusConnection*, const gchar*, gpointer self) {
        auto* server = static_cast<FakeNotificationServer*>(self);
        if (!server->announced_) server->ready_.set_value(true);
        server->announced_ = true;
    }
    static void onNameLost(GDBusConnection*, const gchar*, gpointer self) {
        auto* server = static_cast<FakeNotificationServer*>(self);
        if (!server->announced_) server->ready_.set_value(false);
        server->announced_ = true;
    }

    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self) {
        auto* server = static_cast<FakeNotificationServer*>(self);
        const std::string name = method;
        if (name == "GetCapabilities") {
            GVariantBuilder names;
            g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
            for (const std::string& capability : server->capabilities_)
                g_variant_builder_add(&names, "s", capability.c_str());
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
            if (g_variant_lookup(hints, "desktop-entry", "&s", &entry))
                received.desktopEntry = entry;
            g_variant_unref(hints);
            std::lock_guard lock(server->mutex_);
            received.id = received.replacesId != 0 ? received.replacesId : ++server->lastId_;
            server->received_.push_back(received);
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", received.id));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(ssss)", "fake", "oru tests", "1", "1.2"));
        } else {
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    std::string address_;
    std::vector<std::string> capabilities_;
    std::mutex mutex_;
    std::vector<ReceivedNotification> received_;  // guarded by mutex_
    std::uint32_t lastId_ = 0;                    // guarded by mutex_
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* connection_ = nullptr;  // written before ready_ is set
    std::promise<bool> ready_;
    bool announced_ = false;
    std::thread thread_;
};

}  // namespace oru::testing
