#pragma once

// A D-Bus session of the test's own: a private bus (GTestDBus runs a dbus-daemon of its own) and
// a settings portal on it whose colour scheme the test sets and announces.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oru::testing {

// A bus for as long as the object lives. Starting it makes it this process's session bus and
// clears DISPLAY and XDG_RUNTIME_DIR among others (so nothing finds the user's own bus); all of
// them are as they were again once it has gone.
class PrivateBus {
public:
    PrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
        g_test_dbus_up(bus_);
        address_ = g_test_dbus_get_bus_address(bus_);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus() {
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
    }

    // Such as "unix:path=/tmp/dbus-XXXXXXXXXX,guid=...".
    [[nodiscard]] const std::string& address() const { return address_; }

private:
    // The variables GTestDBus changes; restored after the bus has gone (declared first, so
    // destroyed last).
    class SavedEnvironment {
    public:
        explicit SavedEnvironment(std::initializer_list<const char*> names) {
            for (const char* name : names) {
                const char* value = std::getenv(name);
                saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            }
        }
        SavedEnvironment(const SavedEnvironment&) = delete;
        SavedEnvironment& operator=(const SavedEnvironment&) = delete;
        ~SavedEnvironment() {
            for (const auto& [name, value] : saved_) {
                if (value) ::setenv(name.c_str(), value->c_str(), 1);
                else ::unsetenv(name.c_str());
            }
        }

    private:
        std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    };

    SavedEnvironment environment_{"DBUS_SESSION_BUS_ADDRESS", "DBUS_STARTER_ADDRESS",
                                  "DBUS_STARTER_BUS_TYPE", "DISPLAY", "XDG_RUNTIME_DIR"};
    GTestDBus* bus_;
    std::string address_;
};

// A settings portal on the bus at `address`, answering "color-scheme" of
// "org.freedesktop.appearance" with the value it is given (NotFound without one). It runs on a
// thread of its own, with its own main context and connection: its clients' calls are
// synchronous, so a portal served from the test's thread could never answer them.
class FakePortal {
public:
    FakePortal(const std::string& address, GVariant* colorScheme, bool hasReadOne = true)
        : address_(address),
          hasReadOne_(hasReadOne),
          colorScheme_(colorScheme ? g_variant_ref_sink(colorScheme) : nullptr),
          context_(g_main_context_new()),
          loop_(g_main_loop_new(context_, FALSE)) {
        using namespace std::chrono_literals;
        std::future<bool> ready = ready_.get_future();
        thread_ = std::thread([this] { serve(); });
        if (ready.wait_for(10s) != std::future_status::ready || !ready.get())
            ADD_FAILURE() << "the fake portal could not own " << portalName;
    }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;
    ~FakePortal() {
        g_main_loop_quit(loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        if (colorScheme_) g_variant_unref(colorScheme_);
    }

    // What "color-scheme" reads from now on; `colorScheme` may be floating.
    void setColorScheme(GVariant* colorScheme) {
        std::lock_guard lock(mutex_);
        if (colorScheme_) g_variant_unref(colorScheme_);
        colorScheme_ = g_variant_ref_sink(colorScheme);
    }

    // Broadcasts SettingChanged, and returns once the bus has it.
    void emitSettingChanged(const char* settingNamespace, const char* key, GVariant* value) {
        GError* error = nullptr;
        g_dbus_connection_emit_signal(connection_, nullptr, portalPath, settingsInterface,
                                      "SettingChanged",
                                      g_variant_new("(ssv)", settingNamespace, key, value), &error);
        if (error) {
            ADD_FAILURE() << "cannot emit SettingChanged: " << error->message;
            g_error_free(error);
        }
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }

    // The names of the methods called so far, in order.
    std::vector<std::string> methodsCalled() {
        std::lock_guard lock(mutex_);
        return methodsCalled_;
    }

private:
    static constexpr const char* portalName = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";

    // The Settings interface of a current portal, or of one older than version 2, which has no
    // ReadOne (GDBus answers calls to it with org.freedesktop.DBus.Error.UnknownMethod).
    static std::string settingsXml(bool hasReadOne) {
        auto method = [](const char* name) {
            return std::string("    <method name='") + name + R"('>
      <arg type='s' name='namespace' direction='in'/>
      <arg type='s' name='key' direction='in'/>
      <arg type='v' name='value' direction='out'/>
    </method>
)";
        };
        return "<node>\n  <interface name='org.freedesktop.portal.Settings'>\n" +
               (hasReadOne ? method("ReadOne") : std::string()) + method("Read") +
               R"(    <signal name='SettingChanged'>
      <arg type='s' name='namespace'/>
      <arg type='s' name='key'/>
      <arg type='v' name='value'/>
    </signal>
  </interface>
</node>)";
    }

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
            node = g_dbus_node_info_new_for_xml(settingsXml(hasReadOne_).c_str(), nullptr);
            static const GDBusInterfaceVTable vtable{
                &FakePortal::onMethodCall, nullptr, nullptr, {}};
            registration = g_dbus_connection_register_object(
                connection_, portalPath, node->interfaces[0], &vtable, this, nullptr, &error);
            ownership = g_bus_own_name_on_connection(
                connection_, portalName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                &FakePortal::onNameAcquired, &FakePortal::onNameLost, this, nullptr);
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
        auto* portal = static_cast<FakePortal*>(self);
        if (!portal->announced_) portal->ready_.set_value(true);
        portal->announced_ = true;
    }
    static void onNameLost(GDBusConnection*, const gchar*, gpointer self) {
        auto* portal = static_cast<FakePortal*>(self);
        if (!portal->announced_) portal->ready_.set_value(false);
        portal->announced_ = true;
    }

    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self) {
        auto* portal = static_cast<FakePortal*>(self);
        const gchar* settingNamespace = nullptr;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(&s&s)", &settingNamespace, &key);
        std::lock_guard lock(portal->mutex_);
        portal->methodsCalled_.emplace_back(method);
        if (std::string(settingNamespace) != "org.freedesktop.appearance" ||
            std::string(key) != "color-scheme" || !portal->colorScheme_) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
        } else if (std::string(method) == "ReadOne") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(v)", portal->colorScheme_));
        } else {
            // Read wraps the value in one more variant.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(v)", g_variant_new_variant(portal->colorScheme_)));
        }
    }

    std::string address_;
    bool hasReadOne_;
    std::mutex mutex_;
    GVariant* colorScheme_;                   // guarded by mutex_
    std::vector<std::string> methodsCalled_;  // guarded by mutex_
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* connection_ = nullptr;  // written before ready_ is set
    std::promise<bool> ready_;
    bool announced_ = false;
    std::thread thread_;
};

}  // namespace oru::testing
