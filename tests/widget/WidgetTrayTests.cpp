// The widget service's tray icon, run for real beside the real bridge and a StatusNotifierWatcher
// of the test's own on a private session bus: the item it registers, its properties and menu as
// a tray reads them, a watcher that comes late or comes back, and Quit.

#include "platform/widgetkit/WidgetIcon.hpp"

#include "support/Documents.hpp"
#include "support/FakeBusService.hpp"
#include "support/FakePortal.hpp"
#include "support/Process.hpp"
#include "support/TextForms.hpp"
#include "support/WidgetServiceFixture.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace oru {
namespace {

using testing::isolated;
using testing::patience;

// A tray's watcher: it takes org.kde.StatusNotifierWatcher and records each item registered.
class FakeWatcher {
public:
    // The handler captures this and fills registered_, which registered() reads from the test; the
    // lock keeps the two apart.
    explicit FakeWatcher(const std::string& address)
        : service_(address, "org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher", xml,
                   [this](const std::string& method, GVariant* parameters,
                          GDBusMethodInvocation* invocation) {
                       if (method == "RegisterStatusNotifierItem") {
                           const gchar* item = nullptr;
                           // "&s" lends a pointer into the parameters, so it is not freed here;
                           // emplace_back makes the copy that outlives the call.
                           g_variant_get(parameters, "(&s)", &item);
                           std::lock_guard lock(mutex_);
                           registered_.emplace_back(item);
                       }
                       // Each call gets an empty reply, whatever its method, so that no caller is
                       // left waiting. This also hands over the invocation, which must not be used
                       // afterwards.
                       g_dbus_method_invocation_return_value(invocation, nullptr);
                   }) {}

    // Returns a copy made under the lock, so the caller can go through it while further items
    // register.
    [[nodiscard]] std::vector<std::string> registered() {
        std::lock_guard lock(mutex_);
        return registered_;
    }

private:
    // Declares the one string argument that the handler unpacks with "(&s)"; the two have to
    // change together.
    static constexpr const char* xml = R"(<node>
  <interface name='org.kde.StatusNotifierWatcher'>
    <method name='RegisterStatusNotifierItem'><arg type='s' direction='in'/></method>
  </interface>
</node>)";

    // service_ comes last among the members: the mutex and the list exist before its handler can
    // be called, and are destroyed after it.
    std::mutex mutex_;
    std::vector<std::string> registered_;  // guarded by mutex_
    testing::FakeBusService service_;
};

// A tray's view of the item at `name` on the bus at `address`.
class TrayHost {
public:
    // A connection of its own to that address. The message bus flag makes it greet the bus and get
    // a unique name, without which it could not call others by name. A failed connection leaves a
    // null pointer.
    explicit TrayHost(const std::string& address)
        : connection_(g_dbus_connection_new_for_address_sync(
              address.c_str(),
              static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
              nullptr, nullptr, nullptr)) {}
    // The connection is one owned reference; a copied host would release it twice.
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;
    ~TrayHost() {
        if (connection_) g_object_unref(connection_);
    }

    // The reply of `method` called on `path` of `name`; none on an error.
    GVariant* call(const std::string& name, const char* path, const char* interface,
                   const char* method, GVariant* parameters) {
        // Blocks for up to five seconds. A floating `parameters` value is taken over by the call,
        // while the reply belongs to the caller, who must unref it. The error is dropped, so a
        // null reply is all that tells of one.
        return g_dbus_connection_call_sync(connection_, name.c_str(), path, interface, method,
                                           parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
                                           nullptr, nullptr);
    }

    // The item's property `property`; none when it cannot be read.
    GVariant* property(const std::string& name, const char* property) {
        // Get answers with a tuple holding one variant, which is why the value is unwrapped below.
        GVariant* reply =
            call(name, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                 g_variant_new("(ss)", "org.kde.StatusNotifierItem", property));
        if (!reply) return nullptr;
        GVariant* value = nullptr;
        // "v" gives a reference of its own, so the value stays valid after the reply is released
        // and the caller must unref it.
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

    // For properties of string type only. One that cannot be read gives "(none)", so a comparison
    // fails with a readable text and a polling loop can simply try again.
    std::string text(const std::string& name, const char* propertyName) {
        GVariant* value = property(name, propertyName);
        if (!value) return "(none)";
        std::string read = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        return read;
    }

    // The menu's labels, in order, as the root's children hold them ("-" for a separator).
    std::vector<std::string> menu(const std::string& name) {
        std::vector<std::string> labels;
        // Asks for the layout from the root, id 0, to every depth (-1); the empty list of names
        // requests all properties.
        GVariant* reply = call(name, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                               g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        if (!reply) return labels;
        // The reply is a revision followed by the root item. An item is its id, its properties and
        // its children, hence index 1 here, then 2 for the children and 1 for a child's
        // properties.
        GVariant* root = g_variant_get_child_value(reply, 1);
        GVariant* children = g_variant_get_child_value(root, 2);
        for (gsize index = 0; index < g_variant_n_children(children); ++index) {
            // Children are an array of variants, so each has to be unboxed before its fields can
            // be reached.
            GVariant* boxed = g_variant_get_child_value(children, index);
            GVariant* child = g_variant_get_variant(boxed);
            GVariant* properties = g_variant_get_child_value(child, 1);
            const gchar* label = nullptr;
            const gchar* type = nullptr;
            // An entry with a "type" counts as a separator whatever that type says, and one with
            // neither property is left out. Both strings are borrowed from `properties`, so they
            // are copied into `labels` before it is released.
            if (g_variant_lookup(properties, "type", "&s", &type)) labels.emplace_back("-");
            else if (g_variant_lookup(properties, "label", "&s", &label))
                labels.emplace_back(label);
            g_variant_unref(properties);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(reply);
        return labels;
    }

private:
    GDBusConnection* connection_;
};

// Adds a start in tray mode to the fixture; each test brings its own bus and watcher.
class WidgetTray : public testing::WidgetServiceFixture {
protected:
    std::unique_ptr<testing::BackgroundProcess> startTray(const std::string& bus) {
        auto tray = environment();
        // Puts the service on the test's private bus, where the fake watcher is, so that the icon
        // does not go to a real desktop's tray.
        tray["DBUS_SESSION_BUS_ADDRESS"] = bus;
        return std::make_unique<testing::BackgroundProcess>(
            ORU_WIDGET_EXECUTABLE, std::vector<std::string>{"--tray"}, tray);
    }
};

TEST_F(WidgetTray, TheItemSaysTheLimitThatBindsAndItsMenuEndsTheService) {
    const testing::PrivateBus bus;
    // Made before the service starts, so a watcher is already there to register with.
    FakeWatcher watcher(bus.address());
    publish(testing::oneReportDocument(testing::millisecondsNow(), 90));  // 10 % left: low
    auto service = startTray(bus.address());
    ASSERT_TRUE(testing::eventually(patience, [&] { return watcher.registered().size() == 1; }))
        << service->standardError();
    // The registered string serves as the bus name for every later call to the item.
    const std::string item = watcher.registered().front();
    EXPECT_TRUE(item.starts_with("org.kde.StatusNotifierItem-")) << item;

    TrayHost host(bus.address());
    EXPECT_EQ(host.text(item, "Id"), "oru-quota-widget");
    EXPECT_EQ(host.text(item, "Title"), "Oru Quota");
    EXPECT_EQ(host.text(item, "Status"), "NeedsAttention");
    EXPECT_EQ(host.text(item, "IconName"), "app.oru.quota.widget");
    GVariant* pixmaps = host.property(item, "IconPixmap");
    ASSERT_NE(pixmaps, nullptr);
    EXPECT_EQ(g_variant_n_children(pixmaps), std::size(platform::trayIconSizes));
    g_variant_unref(pixmaps);
    GVariant* tooltip = host.property(item, "ToolTip");
    ASSERT_NE(tooltip, nullptr);
    const gchar* title = nullptr;
    const gchar* body = nullptr;
    // The null pointers skip the icon's name and pixmaps. `title` and `body` point into `tooltip`,
    // so it may be released only after the checks on them.
    g_variant_get(tooltip, "(&s@a(iiay)&s&s)", nullptr, nullptr, &title, &body);
    EXPECT_EQ(std::string(title), "Oru Quota");
    EXPECT_TRUE(std::string(body).starts_with(isolated("Alpha") + " " + isolated("10%") + "\n"))
        << body;
    g_variant_unref(tooltip);
    // 90 % used leaves the 10% shown here. The whole list is compared, so the order of entries and
    // the separator count as well.
    EXPECT_EQ(
        host.menu(item),
        (std::vector<std::string>{isolated("Alpha") + " \u00B7 " + isolated("studio") + " \u00B7 " +
                                      isolated("10%") + " left (" + isolated("5 hours") + ")",
                                  "-", "Open usage page", "Quit"}));

    // A publish reaches the item: back above the threshold, it needs no attention.
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    // Reads the property anew until it changes, as the publish takes a moment to arrive. With 40 %
    // used, 60 % is left.
    EXPECT_TRUE(
        testing::eventually(patience, [&] { return host.text(item, "Status") == "Active"; }));

    // Quit ends the service.
    GVariant* clicked =
        host.call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                  g_variant_new("(isvu)", 2, "clicked", g_variant_new_string(""), 0U));
    // A reply shows only that the event was accepted; the exit awaited below is the proof that it
    // worked.
    ASSERT_NE(clicked, nullptr);
    g_variant_unref(clicked);
    // Holds nothing if the service is still running when the wait is over.
    const auto finished = service->waitForExit(patience);
    ASSERT_TRUE(finished.has_value()) << "Quit did not end the service";
    EXPECT_EQ(finished->exitStatus, 0) << finished->standardError;
}

TEST_F(WidgetTray, AWatcherThatComesLateOrComesBackIsRegisteredWith) {
    const testing::PrivateBus bus;
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    auto service = startTray(bus.address());
    // Waiting for the complaint makes sure that the service has looked for a watcher and found
    // none before the first one appears.
    ASSERT_TRUE(testing::eventually(patience, [&] {
        return service->standardError().find("no tray on the desktop") != std::string::npos;
    })) << service->standardError();
    {
        // The inner scope ends this watcher before the next is made, since both take the same bus
        // name.
        FakeWatcher late(bus.address());
        EXPECT_TRUE(testing::eventually(patience, [&] { return late.registered().size() == 1; }))
            << service->standardError();
    }
    // A new watcher starts with an empty list, so its one entry must come from a fresh
    // registration.
    FakeWatcher again(bus.address());
    EXPECT_TRUE(testing::eventually(patience, [&] { return again.registered().size() == 1; }))
        << service->standardError();
    // Said once, when there was none at the start.
    const std::string said = service->standardError();
    // The first and last places are equal when the text occurs once. They would also be equal if
    // it were absent, but the wait at the start has ruled that out.
    EXPECT_EQ(said.find("no tray"), said.rfind("no tray")) << said;
    stop(*service);
}

}  // namespace
}  // namespace oru
