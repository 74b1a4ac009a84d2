/*
 * Puts an icon with a menu in the desktop's tray by serving two objects on the session bus, an
 * item and its menu. Connecting claims a bus name and registers both; observing the host then
 * starts a watch on the tray's watcher, and whenever one appears the item registers with it. What
 * the tray reads comes from one shared State, which show replaces before it signals the
 * differences, so a host that reads again gets the new values. Clicks arrive as method calls and
 * end in opening the URL or in the quit observer.
 */
#include "service/bus/StatusNotifierItem.hpp"

#include "service/bus/SessionConnection.hpp"

#include <gio/gio.h>
#include <unistd.h>

#include <chrono>
#include <utility>

namespace oru::service {

namespace {

constexpr const char* itemInterface = "org.kde.StatusNotifierItem";
// Registration passes the watcher a bus name and no path, so the item has to be at this
// conventional path to be found.
constexpr const char* itemPath = "/StatusNotifierItem";
constexpr const char* menuInterface = "com.canonical.dbusmenu";
// The tray learns this path from the item's Menu property.
constexpr const char* menuPath = "/MenuBar";
// Also the name of the interface that the registration call is made on.
constexpr const char* watcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* watcherPath = "/StatusNotifierWatcher";
// How long connecting to the bus, and asking it for the item's name, may take.
constexpr std::chrono::milliseconds connectTimeout{1000};
// Bounds the registration with the watcher, which is asynchronous; when it runs out, the observer
// is told that the item is not hosted.
constexpr int callTimeoutMilliseconds = 5000;

// The menu's items: the root, the two actions, a separator, then an item for each account.
constexpr gint32 rootId = 0;
constexpr gint32 openId = 1;
constexpr gint32 quitId = 2;
constexpr gint32 separatorId = 3;
// An account's id is this plus its index in menuItems, so id 102 is the third account. The fixed
// ids above must stay below it.
constexpr gint32 firstAccountId = 100;

// GDBus checks calls and property reads against this description before they reach itemCall and
// itemProperty. A member that is not declared here is refused, and each value that itemProperty
// returns must have the type declared here.
constexpr const char* itemXml = R"(<node>
  <interface name='org.kde.StatusNotifierItem'>
    <property name='Category' type='s' access='read'/>
    <property name='Id' type='s' access='read'/>
    <property name='Title' type='s' access='read'/>
    <property name='Status' type='s' access='read'/>
    <property name='WindowId' type='i' access='read'/>
    <property name='IconName' type='s' access='read'/>
    <property name='IconPixmap' type='a(iiay)' access='read'/>
    <property name='OverlayIconName' type='s' access='read'/>
    <property name='OverlayIconPixmap' type='a(iiay)' access='read'/>
    <property name='AttentionIconName' type='s' access='read'/>
    <property name='AttentionIconPixmap' type='a(iiay)' access='read'/>
    <property name='AttentionMovieName' type='s' access='read'/>
    <property name='ToolTip' type='(sa(iiay)ss)' access='read'/>
    <property name='ItemIsMenu' type='b' access='read'/>
    <property name='Menu' type='o' access='read'/>
    <method name='ContextMenu'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>
    <method name='Activate'><arg type='i' direction='in'/><arg type='i' direction='in'/></method>
    <method name='SecondaryActivate'>
      <arg type='i' direction='in'/><arg type='i' direction='in'/>
    </method>
    <method name='Scroll'><arg type='i' direction='in'/><arg type='s' direction='in'/></method>
    <signal name='NewTitle'/>
    <signal name='NewIcon'/>
    <signal name='NewAttentionIcon'/>
    <signal name='NewOverlayIcon'/>
    <signal name='NewToolTip'/>
    <signal name='NewStatus'><arg type='s'/></signal>
  </interface>
</node>)";

// Because GDBus checks the arguments against these declarations, menuCall unpacks them without
// testing their types. A method added here needs a branch of its own there, or it falls into the
// last one, which answers for AboutToShowGroup.
constexpr const char* menuXml = R"(<node>
  <interface name='com.canonical.dbusmenu'>
    <property name='Version' type='u' access='read'/>
    <property name='TextDirection' type='s' access='read'/>
    <property name='Status' type='s' access='read'/>
    <property name='IconThemePath' type='as' access='read'/>
    <method name='GetLayout'>
      <arg type='i' direction='in'/><arg type='i' direction='in'/><arg type='as' direction='in'/>
      <arg type='u' direction='out'/><arg type='(ia{sv}av)' direction='out'/>
    </method>
    <method name='GetGroupProperties'>
      <arg type='ai' direction='in'/><arg type='as' direction='in'/>
      <arg type='a(ia{sv})' direction='out'/>
    </method>
    <method name='GetProperty'>
      <arg type='i' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='out'/>
    </method>
    <method name='Event'>
      <arg type='i' direction='in'/><arg type='s' direction='in'/><arg type='v' direction='in'/>
      <arg type='u' direction='in'/>
    </method>
    <method name='EventGroup'>
      <arg type='a(isvu)' direction='in'/><arg type='ai' direction='out'/>
    </method>
    <method name='AboutToShow'><arg type='i' direction='in'/><arg type='b' direction='out'/></method>
    <method name='AboutToShowGroup'>
      <arg type='ai' direction='in'/><arg type='ai' direction='out'/><arg type='ai' direction='out'/>
    </method>
    <signal name='ItemsPropertiesUpdated'><arg type='a(ia{sv})'/><arg type='a(ias)'/></signal>
    <signal name='LayoutUpdated'><arg type='u'/><arg type='i'/></signal>
    <signal name='ItemActivationRequested'><arg type='i'/><arg type='u'/></signal>
  </interface>
</node>)";

// A label as dbusmenu shows it: an underscore marks the next letter as the access key, so each
// of the text's own is doubled.
std::string menuLabel(const std::string& text) {
    // For example, "my_name" becomes "my__name", which the tray shows as "my_name" with no access
    // key.
    std::string label;
    for (const char c : text) {
        label += c;
        if (c == '_') label += '_';
    }
    return label;
}

// The result is a floating reference, which the GVariant container or GDBus call that receives it
// takes over. An empty list gives an empty array that still has the full type.
GVariant* pixmaps(const std::vector<platform::IconPixmap>& icons) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(iiay)"));
    for (const platform::IconPixmap& icon : icons) {
        // The bytes are copied into the variant, so the icons need not outlive it. The last
        // argument is the size of one element, a byte.
        g_variant_builder_add(
            &builder, "(ii@ay)", icon.width, icon.height,
            g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, icon.argb.data(), icon.argb.size(), 1));
    }
    return g_variant_builder_end(&builder);
}

// Does nothing without a URL. The launch is asynchronous, so a bus call is not held up by it, and
// with no callback given a failure goes unreported.
void launch(const std::optional<std::string>& url) {
    if (url) {
        g_app_info_launch_default_for_uri_async(url->c_str(), nullptr, nullptr, nullptr, nullptr);
    }
}

}  // namespace

// What the item holds on the bus and what it shows there. The registered objects keep a plain
// pointer to it, so it must stay at one address and unregister them before it goes; the watch and
// pending replies hold weak pointers instead.
struct StatusNotifierItem::State {
    GDBusConnection* connection = nullptr;  // owned
    TrayIdentity identity;
    std::string busName;
    // The parsed interface descriptions, owned here and released in the destructor.
    GDBusNodeInfo* itemNode = nullptr;
    GDBusNodeInfo* menuNode = nullptr;
    // For this id and the two below, 0 means that there is nothing to undo, which is how the
    // destructor copes with a State that connect gave up on halfway.
    guint itemRegistration = 0;
    guint menuRegistration = 0;
    guint watch = 0;
    // The latest state given to show; property reads and menu calls are answered from it.
    TrayItemState shown;
    // The number of the menu's layout, raised with each change to the menu so that a tray can tell
    // a newer layout from an older one.
    guint32 revision = 1;
    std::function<void()> quit;
    std::function<void(bool)> hosted;
    // True once a watcher has appeared or its absence has been reported; from then on a vanishing
    // watcher is not reported.
    bool watcherSeen = false;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    // The watch and the objects go first because removing them needs the connection, which is
    // released last. Once they are unregistered, no new call is dispatched with a pointer to this
    // State.
    ~State() {
        if (watch != 0) g_bus_unwatch_name(watch);
        if (menuRegistration != 0)
            g_dbus_connection_unregister_object(connection, menuRegistration);
        if (itemRegistration != 0)
            g_dbus_connection_unregister_object(connection, itemRegistration);
        if (itemNode) g_dbus_node_info_unref(itemNode);
        if (menuNode) g_dbus_node_info_unref(menuNode);
        if (connection) g_object_unref(connection);
    }

    [[nodiscard]] const char* status() const {
        return shown.needsAttention ? "NeedsAttention" : "Active";
    }

    // An item's properties, as a{sv}; none for an id the menu does not have.
    [[nodiscard]] GVariant* menuProperties(gint32 id) const {
        // The strings and booleans added are floating, and the builder takes them over.
        GVariantBuilder properties;
        g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
        const auto label = [&](const std::string& text) {
            g_variant_builder_add(&properties, "{sv}", "label",
                                  g_variant_new_string(menuLabel(text).c_str()));
        };
        if (id == rootId) {
            // Tells the tray that the root has children to show.
            g_variant_builder_add(&properties, "{sv}", "children-display",
                                  g_variant_new_string("submenu"));
        } else if (id == openId) {
            label(shown.openAction);
        } else if (id == quitId) {
            label(shown.quitAction);
        } else if (id == separatorId) {
            // A separator has no label, so asking GetProperty for one is answered with an error.
            g_variant_builder_add(&properties, "{sv}", "type", g_variant_new_string("separator"));
        } else if (id >= firstAccountId &&
                   static_cast<std::size_t>(id - firstAccountId) < shown.menuItems.size()) {
            label(shown.menuItems[static_cast<std::size_t>(id - firstAccountId)]);
            // Accounts are shown for information: they are greyed out, and a click on one does
            // nothing.
            g_variant_builder_add(&properties, "{sv}", "enabled", g_variant_new_boolean(FALSE));
        } else {
            // An unfinished builder owns memory, which has to be released when it is not ended.
            g_variant_builder_clear(&properties);
            return nullptr;
        }
        return g_variant_builder_end(&properties);
    }

    // The menu's ids in their order, the root's children.
    [[nodiscard]] std::vector<gint32> children() const {
        // Two accounts give 100, 101, 3, 1, 2: the accounts, the separator, open, quit. Without
        // accounts the separator is left out too, giving 1, 2.
        std::vector<gint32> ids;
        for (std::size_t index = 0; index < shown.menuItems.size(); ++index) {
            ids.push_back(firstAccountId + static_cast<gint32>(index));
        }
        if (!ids.empty()) ids.push_back(separatorId);
        ids.insert(ids.end(), {openId, quitId});
        return ids;
    }

    // The layout of `id`, with its children when `depth` asks for them.
    [[nodiscard]] GVariant* layout(gint32 id, gint32 depth) const {
        GVariant* properties = menuProperties(id);
        // Returned before the second builder is set up, so an unknown id leaves nothing to clean
        // up.
        if (!properties) return nullptr;
        GVariantBuilder nested;
        g_variant_builder_init(&nested, G_VARIANT_TYPE("av"));
        // The menu is one level deep, so each depth other than 0 gives the same result, including
        // the -1 with which dbusmenu asks for all levels.
        if (id == rootId && depth != 0) {
            for (const gint32 child : children()) {
                // Cannot be null here, since the ids from children() are built from the same items
                // that menuProperties looks up.
                g_variant_builder_add(&nested, "v", layout(child, 0));
            }
        }
        // Takes over the floating properties and ends the nested builder.
        return g_variant_new("(i@a{sv}av)", id, properties, &nested);
    }

    void emit(const char* path, const char* interface, const char* signal, GVariant* parameters) {
        // The null destination broadcasts the signal to whoever subscribed. Floating parameters
        // are consumed by the call; null stands for a signal without arguments.
        g_dbus_connection_emit_signal(connection, nullptr, path, interface, signal, parameters,
                                      nullptr);
    }

    // Called after menuCall has queued its reply, which is what the flush below sends out. Ids
    // other than open and quit are ignored, and so is quit while nobody observes it.
    void clicked(gint32 id) {
        if (id == openId) launch(shown.url);
        if (id == quitId && quit) {
            // The reply goes out before the service ends, or the tray would see no answer.
            g_dbus_connection_flush_sync(connection, nullptr, nullptr);
            // A copy, so the observer may replace itself while it runs.
            const std::function<void()> ending = quit;
            ending();
        }
    }
};

namespace {

using State = StatusNotifierItem::State;

GVariant* itemProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* name, GError**, gpointer data) {
    // Read at each request and not cached, so a read after show sees the new state.
    const auto& state = *static_cast<const State*>(data);
    const std::string_view property = name;
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string(state.identity.id.c_str());
    if (property == "Title") return g_variant_new_string(state.shown.title.c_str());
    if (property == "Status") return g_variant_new_string(state.status());
    if (property == "WindowId") return g_variant_new_int32(0);
    if (property == "IconName") return g_variant_new_string(state.identity.iconName.c_str());
    // One set of pictures serves both states, so needing attention changes the reported status and
    // not the picture.
    if (property == "IconPixmap" || property == "AttentionIconPixmap") {
        return pixmaps(state.shown.icons);
    }
    if (property == "OverlayIconPixmap") return pixmaps({});
    if (property == "ToolTip") {
        // The parts are an icon name, icon pictures, a title and a text; the first two stay empty.
        // As the title is part of it, show announces a new tooltip when the title changes.
        return g_variant_new("(s@a(iiay)ss)", "", pixmaps({}), state.shown.title.c_str(),
                             state.shown.tooltip.c_str());
    }
    if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (property == "Menu") return g_variant_new_object_path(menuPath);
    return g_variant_new_string("");  // the overlay's and attention's names, the movie's
}

void itemCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
              GVariant*, GDBusMethodInvocation* invocation, gpointer data) {
    auto& state = *static_cast<State*>(data);
    // The other methods, such as Scroll and ContextMenu, are accepted without effect. All of them
    // return nothing, so one empty reply serves each.
    if (std::string_view(method) == "Activate") launch(state.shown.url);
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* menuProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                       const gchar* name, GError**, gpointer) {
    const std::string_view property = name;
    if (property == "Version") return g_variant_new_uint32(3);
    if (property == "TextDirection") return g_variant_new_string("ltr");
    if (property == "Status") return g_variant_new_string("normal");
    return g_variant_new_strv(nullptr, 0);  // IconThemePath
}

// Each branch answers the invocation exactly once, as GDBus requires. The branches that act on
// clicks answer first, because a click on quit may end the service.
void menuCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& state = *static_cast<State*>(data);
    const std::string_view name = method;
    const auto noSuchItem = [&] {
        g_dbus_method_invocation_return_dbus_error(
            invocation, "org.freedesktop.DBus.Error.InvalidArgs", "no such menu item");
    };
    if (name == "GetLayout") {
        gint32 parent = 0;
        gint32 depth = 0;
        // The list of wanted property names is skipped; the reply carries all the properties of an
        // item.
        g_variant_get(parameters, "(ii@as)", &parent, &depth, nullptr);
        GVariant* layout = state.layout(parent, depth);
        if (!layout) return noSuchItem();
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(u@(ia{sv}av))", state.revision, layout));
    } else if (name == "GetGroupProperties") {
        GVariantIter* ids = nullptr;
        g_variant_get(parameters, "(ai@as)", &ids, nullptr);
        GVariantBuilder found;
        g_variant_builder_init(&found, G_VARIANT_TYPE("a(ia{sv})"));
        gint32 id = 0;
        while (g_variant_iter_next(ids, "i", &id)) {
            // Ids that the menu does not have are left out of the reply and do not fail the whole
            // call.
            if (GVariant* properties = state.menuProperties(id)) {
                g_variant_builder_add(&found, "(i@a{sv})", id, properties);
            }
        }
        g_variant_iter_free(ids);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(a(ia{sv}))", &found));
    } else if (name == "GetProperty") {
        gint32 id = 0;
        const gchar* property = nullptr;
        g_variant_get(parameters, "(i&s)", &id, &property);
        GVariant* properties = state.menuProperties(id);
        // The lookup returns a reference of its own, so the value outlives the dictionary released
        // below.
        GVariant* value =
            properties ? g_variant_lookup_value(properties, property, nullptr) : nullptr;
        // The dictionary is still floating, as no container took it; sinking it first makes the
        // unref free it.
        if (properties) g_variant_unref(g_variant_ref_sink(properties));
        // An unknown id and a property that the item lacks get the same error.
        if (!value) return noSuchItem();
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(v)", value));
        g_variant_unref(value);
    } else if (name == "Event") {
        gint32 id = 0;
        const gchar* event = nullptr;
        g_variant_get(parameters, "(i&svu)", &id, &event, nullptr, nullptr);
        g_dbus_method_invocation_return_value(invocation, nullptr);
        if (std::string_view(event) == "clicked") state.clicked(id);
    } else if (name == "EventGroup") {
        GVariantIter* events = nullptr;
        g_variant_get(parameters, "(a(isvu))", &events);
        // The ids are collected so that the reply can go out before the first click is acted on.
        // The event strings point into the variant and are not kept.
        std::vector<gint32> clicked;
        gint32 id = 0;
        const gchar* event = nullptr;
        while (g_variant_iter_next(events, "(i&svu)", &id, &event, nullptr, nullptr)) {
            if (std::string_view(event) == "clicked") clicked.push_back(id);
        }
        g_variant_iter_free(events);
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(@ai)", g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, nullptr, 0, 4)));
        for (const gint32 chosen : clicked) state.clicked(chosen);
    } else if (name == "AboutToShow") {
        // False means that the menu needs no update before it opens; changes are announced by
        // LayoutUpdated as they happen.
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", FALSE));
    } else {
        // Two empty lists: the items that need an update, and the ids that were not found. The 4
        // is the size of one int32.
        GVariant* none = g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, nullptr, 0, 4);
        g_dbus_method_invocation_return_value(
            invocation,
            g_variant_new("(@ai@ai)", none,
                          g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, nullptr, 0, 4)));
    }
}

// What answers RegisterStatusNotifierItem holds: the item, if it still is.
struct Registration {
    // Weak, because State owns the watch and the watch owns a Registration: a strong pointer would
    // keep State alive through its own watch, and its destructor would not run.
    std::weak_ptr<State> state;
};

// Tells the observer whether the watcher took the item. An error or a timeout gives a null reply,
// reported as not hosted; when the item is gone by then, nobody is told.
void onRegistered(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership first, so the Registration is freed on every path.
    std::unique_ptr<Registration> registration(static_cast<Registration*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
    if (reply) g_variant_unref(reply);
    const auto state = registration->state.lock();
    if (state && state->hosted) {
        // Copied for the same reason as in clicked; the locked pointer keeps State alive during
        // the call.
        const std::function<void(bool)> hosted = state->hosted;
        hosted(reply != nullptr);
    }
}

// Runs at each appearance, so a tray that restarts gets the item registered again and the observer
// hears the new result.
void onWatcherAppeared(GDBusConnection* connection, const gchar*, const gchar*, gpointer data) {
    auto* holder = static_cast<Registration*>(data);
    const auto state = holder->state.lock();
    if (!state) return;
    state->watcherSeen = true;
    // The call gets a Registration of its own, which onRegistered frees; the holder belongs to the
    // watch and serves later appearances.
    g_dbus_connection_call(
        connection, watcherName, watcherPath, watcherName, "RegisterStatusNotifierItem",
        g_variant_new("(s)", state->busName.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE,
        callTimeoutMilliseconds, nullptr, &onRegistered, new Registration{state});
}

void onWatcherVanished(GDBusConnection*, const gchar*, gpointer data) {
    const auto state = static_cast<Registration*>(data)->state.lock();
    // Said once, when there is none from the start; one that goes and comes back is waited for.
    if (!state || state->watcherSeen) return;
    // Set here as well, so that the absence is not reported twice. A watcher that appears later
    // still leads to registration.
    state->watcherSeen = true;
    if (state->hosted) {
        const std::function<void(bool)> hosted = state->hosted;
        hosted(false);
    }
}

// Given to the watch as the function that frees its user data once the watch is removed.
void releaseRegistration(gpointer data) {
    delete static_cast<Registration*>(data);
}

}  // namespace

// The name and both objects are in place before it returns, and the watcher is not contacted until
// observeHost, so a tray that learns of the item finds it ready to answer. The call can block,
// first on reaching the bus and then on the name, each within connectTimeout.
std::expected<std::unique_ptr<StatusNotifierItem>, std::string> StatusNotifierItem::connect(
    const TrayIdentity& identity, const std::optional<std::string>& busAddress) {
    GDBusConnection* connection = connectSessionBus(busAddress, connectTimeout);
    if (!connection) return std::unexpected(std::string("no session bus to reach"));
    // From here State owns the connection, so each early return below releases it along with what
    // was registered.
    auto state = std::make_shared<State>();
    state->connection = connection;
    state->identity = identity;
    // Process 4321 asks for "org.kde.StatusNotifierItem-4321-1". The last number is fixed, so a
    // process has one such name on a bus.
    state->busName = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-1";

    GError* error = nullptr;
    GVariant* owned = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", state->busName.c_str(), 4U /* do not queue */),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, static_cast<int>(connectTimeout.count()),
        nullptr, &error);
    // Stays 0 when the call fails, so an error and a refusal both end in the failure below.
    guint32 outcome = 0;
    if (owned) {
        g_variant_get(owned, "(u)", &outcome);
        g_variant_unref(owned);
    }
    if (error) g_error_free(error);
    if (outcome != 1 /* the primary owner */) {
        return std::unexpected("the tray's item cannot have the name " + state->busName);
    }

    // Each description declares one interface, hence interfaces[0] below.
    state->itemNode = g_dbus_node_info_new_for_xml(itemXml, nullptr);
    state->menuNode = g_dbus_node_info_new_for_xml(menuXml, nullptr);
    // The tables have no setter because all the declared properties are read-only.
    static const GDBusInterfaceVTable itemTable{&itemCall, &itemProperty, nullptr, {}};
    static const GDBusInterfaceVTable menuTable{&menuCall, &menuProperty, nullptr, {}};
    // The objects get a plain pointer and no function to free it: State's destructor unregisters
    // them.
    state->itemRegistration =
        g_dbus_connection_register_object(connection, itemPath, state->itemNode->interfaces[0],
                                          &itemTable, state.get(), nullptr, nullptr);
    state->menuRegistration =
        g_dbus_connection_register_object(connection, menuPath, state->menuNode->interfaces[0],
                                          &menuTable, state.get(), nullptr, nullptr);
    // An id of 0 means that the registration failed. If one succeeded, State's destructor takes it
    // back.
    if (state->itemRegistration == 0 || state->menuRegistration == 0) {
        return std::unexpected(std::string("the tray's item cannot be served on the bus"));
    }
    return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(std::move(state)));
}

StatusNotifierItem::StatusNotifierItem(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Dropping the pointer runs State's teardown, unless a callback holds a lock on it at that moment;
// then it runs when the callback lets go.
StatusNotifierItem::~StatusNotifierItem() = default;

void StatusNotifierItem::show(const TrayItemState& shown) {
    // The new state is stored before the first signal is sent, and status() below already reads
    // it. An unchanged state sends nothing.
    const TrayItemState before = std::exchange(state_->shown, shown);
    const auto signal = [&](const char* name, GVariant* parameters = nullptr) {
        state_->emit(itemPath, itemInterface, name, parameters);
    };
    if (before.title != shown.title) signal("NewTitle");
    if (before.icons != shown.icons) {
        // Both pictures are served from the same icons, so both are announced.
        signal("NewIcon");
        signal("NewAttentionIcon");
    }
    if (before.title != shown.title || before.tooltip != shown.tooltip) signal("NewToolTip");
    if (before.needsAttention != shown.needsAttention) {
        signal("NewStatus", g_variant_new("(s)", state_->status()));
    }
    if (before.menuItems != shown.menuItems || before.openAction != shown.openAction ||
        before.quitAction != shown.quitAction) {
        // Raised before the signal, so the number announced is the one GetLayout then reports; the
        // first change makes it 2. Naming the root as the parent makes the tray read the whole
        // menu again.
        ++state_->revision;
        state_->emit(menuPath, menuInterface, "LayoutUpdated",
                     g_variant_new("(ui)", state_->revision, rootId));
    }
}

// Replaces the earlier observer; an empty function leaves clicks on quit without effect.
void StatusNotifierItem::observeQuit(std::function<void()> quit) {
    state_->quit = std::move(quit);
}

void StatusNotifierItem::observeHost(std::function<void(bool hosted)> hosted) {
    // Set before the watch starts, so the first answer finds it. An observer set later replaces
    // this one and hears later answers, not those already given.
    state_->hosted = std::move(hosted);
    // Watched once someone listens: the first answer may be that no tray is there.
    if (state_->watch == 0) {
        // The callbacks run from the main context that is the thread's default at this call, so
        // that context has to be iterated for an answer to arrive.
        state_->watch = g_bus_watch_name_on_connection(
            state_->connection, watcherName, G_BUS_NAME_WATCHER_FLAGS_NONE, &onWatcherAppeared,
            &onWatcherVanished, new Registration{state_}, &releaseRegistration);
    }
}

}  // namespace oru::service
