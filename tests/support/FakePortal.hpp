#pragma once

// A D-Bus session of the test's own: a private bus (GTestDBus runs a dbus-daemon of its own) and
// a settings portal on it whose colour scheme and contrast the test sets and announces.

#include "support/FakeBusService.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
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
// "org.freedesktop.appearance" with the value it is given (NotFound without one), and
// "contrast" with the value set by `setContrast` (NotFound before).
class FakePortal {
public:
    FakePortal(const std::string& address, GVariant* colorScheme, bool hasReadOne = true)
        : colorScheme_(colorScheme ? g_variant_ref_sink(colorScheme) : nullptr),
          service_(address, portalName, portalPath, settingsXml(hasReadOne),
                   [this](const std::string& method, GVariant* parameters,
                          GDBusMethodInvocation* invocation) {
                       answer(method, parameters, invocation);
                   }) {}
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;
    ~FakePortal() {
        if (colorScheme_) g_variant_unref(colorScheme_);
        if (contrast_) g_variant_unref(contrast_);
    }

    // What "color-scheme" reads from now on; `colorScheme` may be floating.
    void setColorScheme(GVariant* colorScheme) {
        std::lock_guard lock(mutex_);
        if (colorScheme_) g_variant_unref(colorScheme_);
        colorScheme_ = g_variant_ref_sink(colorScheme);
    }

    // What "contrast" reads from now on; `contrast` may be floating.
    void setContrast(GVariant* contrast) {
        std::lock_guard lock(mutex_);
        if (contrast_) g_variant_unref(contrast_);
        contrast_ = g_variant_ref_sink(contrast);
    }

    // Broadcasts SettingChanged, and returns once the bus has it.
    void emitSettingChanged(const char* settingNamespace, const char* key, GVariant* value) {
        service_.emit(settingsInterface, "SettingChanged",
                      g_variant_new("(ssv)", settingNamespace, key, value));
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

    void answer(const std::string& method, GVariant* parameters,
                GDBusMethodInvocation* invocation) {
        const gchar* settingNamespace = nullptr;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(&s&s)", &settingNamespace, &key);
        std::lock_guard lock(mutex_);
        methodsCalled_.push_back(method);
        GVariant* value = nullptr;
        if (std::string(settingNamespace) == "org.freedesktop.appearance") {
            if (std::string(key) == "color-scheme") value = colorScheme_;
            if (std::string(key) == "contrast") value = contrast_;
        }
        if (!value) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
        } else if (method == "ReadOne") {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        } else {
            // Read wraps the value in one more variant.
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(v)", g_variant_new_variant(value)));
        }
    }

    std::mutex mutex_;
    GVariant* colorScheme_;                   // guarded by mutex_
    GVariant* contrast_ = nullptr;            // guarded by mutex_
    std::vector<std::string> methodsCalled_;  // guarded by mutex_
    FakeBusService service_;                  // last: it calls on the members above
};

}  // namespace oru::testing
