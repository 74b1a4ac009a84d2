/*
 * Checks how DesktopAppearance reads the color scheme from the desktop's settings portal over
 * D-Bus and how it reports changes. The fixture starts a private bus, FakePortal answers on it
 * from a second thread, and the test connects a client to the same address. Reads are blocking
 * calls, while change signals wait in GLib's default main context until the test runs it with the
 * helpers below. Tests of observers read the preference once between subscribing and emitting,
 * which makes sure the subscription is in place. The tests outside the fixture cover addresses and
 * environments that lead to no working bus.
 */
#include "platform/widgetkit/DesktopAppearance.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
using views::ColorScheme;

constexpr const char* portalName = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* settingsInterface = "org.freedesktop.portal.Settings";

// The Settings interface of a current portal, and of one older than version 2, which has no
// ReadOne (GDBus answers calls to it with org.freedesktop.DBus.Error.UnknownMethod).
constexpr const char* settingsXml = R"(
<node>
  <interface name='org.freedesktop.portal.Settings'>
    <method name='ReadOne'>
      <arg type='s' name='namespace' direction='in'/>
      <arg type='s' name='key' direction='in'/>
      <arg type='v' name='value' direction='out'/>
    </method>
    <method name='Read'>
      <arg type='s' name='namespace' direction='in'/>
      <arg type='s' name='key' direction='in'/>
      <arg type='v' name='value' direction='out'/>
    </method>
    <signal name='SettingChanged'>
      <arg type='s' name='namespace'/>
      <arg type='s' name='key'/>
      <arg type='v' name='value'/>
    </signal>
  </interface>
</node>)";
// Differs from settingsXml just in lacking ReadOne. serve() registers one or the other according
// to hasReadOne_, so the refusal of ReadOne comes from GDBus itself and onMethodCall never sees
// that call.
constexpr const char* oldSettingsXml = R"(
<node>
  <interface name='org.freedesktop.portal.Settings'>
    <method name='Read'>
      <arg type='s' name='namespace' direction='in'/>
      <arg type='s' name='key' direction='in'/>
      <arg type='v' name='value' direction='out'/>
    </method>
    <signal name='SettingChanged'>
      <arg type='s' name='namespace'/>
      <arg type='s' name='key'/>
      <arg type='v' name='value'/>
    </signal>
  </interface>
</node>)";

// A settings portal on the bus at `address`, answering "color-scheme" of
// "org.freedesktop.appearance" with the value it is given (NotFound without one). It runs on a
// thread of its own, with its own main context and connection: the client's calls are
// synchronous, so a portal served from the test's thread could never answer them.
class FakePortal {
public:
    // Takes over a floating `colorScheme`, or null for a portal that knows no such setting.
    // Returns once the name is owned, or after recording a test failure, so a test can connect a
    // client right after construction.
    FakePortal(const std::string& address, GVariant* colorScheme, bool hasReadOne = true)
        : address_(address),
          hasReadOne_(hasReadOne),
          colorScheme_(colorScheme ? g_variant_ref_sink(colorScheme) : nullptr),
          context_(g_main_context_new()),
          loop_(g_main_loop_new(context_, FALSE)) {
        std::future<bool> ready = ready_.get_future();
        thread_ = std::thread([this] { serve(); });
        // The timeout is tested first: get() on a future that is not ready would block without
        // limit. The failure is not fatal, so the test body goes on after it.
        if (ready.wait_for(10s) != std::future_status::ready || !ready.get())
            ADD_FAILURE() << "the fake portal could not own " << portalName;
    }
    FakePortal(const FakePortal&) = delete;
    FakePortal& operator=(const FakePortal&) = delete;
    // The loop must stop and the thread must be joined before anything is released, since serve()
    // uses the loop, the context and the connection up to its last line.
    ~FakePortal() {
        g_main_loop_quit(loop_);
        thread_.join();
        g_main_loop_unref(loop_);
        g_main_context_unref(context_);
        // The thread has ended by now, so the value can be released without the mutex.
        if (colorScheme_) g_variant_unref(colorScheme_);
    }

    // Changes what later reads are answered, without telling clients; emitSettingChanged does that
    // separately. Unlike in the constructor, the value must not be null.
    void setColorScheme(GVariant* colorScheme) {
        std::lock_guard lock(mutex_);
        if (colorScheme_) g_variant_unref(colorScheme_);
        colorScheme_ = g_variant_ref_sink(colorScheme);
    }

    // Called from the test's thread on the connection that serve() opened, which GDBus allows. The
    // value goes into the signal alone and leaves colorScheme_ as it was, so a test whose observer
    // reads the setting again has to call setColorScheme first.
    void emitSettingChanged(const char* settingNamespace, const char* key, GVariant* value) {
        GError* error = nullptr;
        // The null destination makes this a broadcast, which reaches the clients whose match rules
        // fit. The "v" in the format boxes the value and consumes its floating reference.
        g_dbus_connection_emit_signal(connection_, nullptr, portalPath, settingsInterface,
                                      "SettingChanged",
                                      g_variant_new("(ssv)", settingNamespace, key, value),
                                      &error);
        if (error) {
            ADD_FAILURE() << "cannot emit SettingChanged: " << error->message;
            g_error_free(error);
        }
        // Emitting merely queues the message; the flush blocks until it has been written to the
        // bus.
        g_dbus_connection_flush_sync(connection_, nullptr, nullptr);
    }

    // Returns a copy made under the lock, because the serving thread may append while the test
    // inspects the list.
    std::vector<std::string> methodsCalled() {
        std::lock_guard lock(mutex_);
        return methodsCalled_;
    }

private:
    // Body of the portal's thread: connects, exports the object, asks for the name, runs the loop
    // until the destructor quits it, then undoes those steps in reverse. The constructor waits on
    // ready_, so each way through has to set it.
    void serve() {
        // GDBus delivers method calls and name callbacks to the context that is the thread's
        // default when they are registered. Without this they would go to the global default
        // context, which nobody runs while the test's thread is blocked in a call.
        g_main_context_push_thread_default(context_);
        GError* error = nullptr;
        // A connection of its own rather than GIO's shared one, so portal and client are separate
        // peers on the bus. The message bus flag makes GDBus say Hello and get a unique name,
        // without which no name could be owned.
        connection_ = g_dbus_connection_new_for_address_sync(
            address_.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        GDBusNodeInfo* node = nullptr;
        guint registration = 0;
        guint ownership = 0;
        if (connection_) {
            node = g_dbus_node_info_new_for_xml(hasReadOne_ ? settingsXml : oldSettingsXml,
                                                nullptr);
            static const GDBusInterfaceVTable vtable{&FakePortal::onMethodCall, nullptr,
                                                     nullptr, {}};
            // The object is exported before the name is requested, so a client that finds the name
            // owned also finds the Settings interface behind it.
            registration = g_dbus_connection_register_object(
                connection_, portalPath, node->interfaces[0], &vtable, this, nullptr, &error);
            // Without queueing, a name that is already taken is reported through onNameLost at
            // once instead of leaving the constructor to wait for its timeout.
            ownership = g_bus_own_name_on_connection(
                connection_, portalName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
                &FakePortal::onNameAcquired, &FakePortal::onNameLost, this, nullptr);
        }
        if (error) g_error_free(error);
        // Registration stays 0 when connecting or exporting failed. The name callbacks need the
        // loop, which has not run in that case, so ready_ is still unset here.
        if (registration == 0) ready_.set_value(false);
        else g_main_loop_run(loop_);

        if (ownership != 0) g_bus_unown_name(ownership);
        if (registration != 0) g_dbus_connection_unregister_object(connection_, registration);
        if (node) g_dbus_node_info_unref(node);
        if (connection_) {
            g_dbus_connection_close_sync(connection_, nullptr, nullptr);
            g_object_unref(connection_);
        }
        // Dispatches whatever the teardown left queued on this context, without blocking, until
        // nothing is pending.
        while (g_main_context_iteration(context_, FALSE)) {
        }
        g_main_context_pop_thread_default(context_);
    }

    // Runs on the serving thread, from its loop. A promise can be set just once and throws the
    // second time, which announced_ prevents.
    static void onNameAcquired(GDBusConnection*, const gchar*, gpointer self) {
        auto* portal = static_cast<FakePortal*>(self);
        if (!portal->announced_) portal->ready_.set_value(true);
        portal->announced_ = true;
    }
    // GDBus calls this when the name could not be had, and also when it is lost later on. In the
    // second case announced_ is already true and the constructor has long returned.
    static void onNameLost(GDBusConnection*, const gchar*, gpointer self) {
        auto* portal = static_cast<FakePortal*>(self);
        if (!portal->announced_) portal->ready_.set_value(false);
        portal->announced_ = true;
    }

    // Answers Read and ReadOne on the serving thread. Each call that gets here is recorded first,
    // even one that is then answered with NotFound.
    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self) {
        auto* portal = static_cast<FakePortal*>(self);
        const gchar* settingNamespace = nullptr;
        const gchar* key = nullptr;
        // With "&s" the strings are borrowed from `parameters`, so they are not freed here and
        // must not outlive it.
        g_variant_get(parameters, "(&s&s)", &settingNamespace, &key);
        // Held until the reply is built, so setColorScheme cannot release the value in between.
        std::lock_guard lock(portal->mutex_);
        portal->methodsCalled_.emplace_back(method);
        if (std::string(settingNamespace) != "org.freedesktop.appearance" ||
            std::string(key) != "color-scheme" || !portal->colorScheme_) {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
        } else if (std::string(method) == "ReadOne") {
            // A stored uint32 1 is sent as (<uint32 1>,) here and as (<<uint32 1>>,) by Read
            // below. The stored value is no longer floating, so the reply takes a reference of its
            // own and the value can be sent again.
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
    // Has to stay declared before loop_: members are initialized in declaration order, and the
    // loop is created from this context.
    GMainContext* context_;
    GMainLoop* loop_;
    GDBusConnection* connection_ = nullptr;  // written before ready_ is set
    // Carries the outcome of the startup from the serving thread to the constructor: true once the
    // name is owned, false on failure.
    std::promise<bool> ready_;
    // Touched by the name callbacks alone, which run on the serving thread, so it needs no lock.
    bool announced_ = false;
    std::thread thread_;
};

// Runs GLib's default main context, where signal subscriptions deliver, until `done` holds
// or the deadline passes; whether `done` held.
bool runDefaultContextUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds deadline = 10s) {
    auto end = std::chrono::steady_clock::now() + deadline;
    // `done` is asked before the clock, so a condition that already holds succeeds whatever the
    // deadline.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        // Iterating without blocking lets the deadline be checked even if no event ever comes. The
        // sleep is taken when nothing was dispatched, so queued events are handled back to back.
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The condition never holds, so this runs for the full duration. Tests use it to give surplus
// callbacks a chance to show up before they check a count.
void runDefaultContextFor(std::chrono::milliseconds duration) {
    runDefaultContextUntil([] { return false; }, duration);
}

// Copies the value, since the pointer from getenv may become invalid with the next setenv or
// unsetenv.
std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Sets (or, given nullopt, removes) an environment variable for the scope's duration.
class ScopedEnvironment {
public:
    // The initializer of old_ reads the variable before the body changes it. The environment
    // belongs to the whole process, so the change is visible to GIO too.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value)
        : name_(name), old_(environmentVariable(name)) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    // A variable that was absent is removed again rather than left empty, as the two can mean
    // different things to its readers.
    ~ScopedEnvironment() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A private bus for each test (GTestDBus runs a dbus-daemon of its own).
class DesktopAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
        address = g_test_dbus_get_bus_address(bus_);
        // A fatal failure in SetUp skips the test body, while TearDown still runs.
        ASSERT_FALSE(address.empty());
    }
    void TearDown() override {
        // Deliver what is still queued for subscriptions that are gone, so nothing leaks.
        runDefaultContextFor(20ms);
        // The test's own objects are gone by now, so the daemon stops after its clients.
        // sessionBus_ is destroyed with the fixture, later than this, and so has the last word on
        // the variable.
        g_test_dbus_down(bus_);
        g_object_unref(bus_);
    }

    std::string address;

private:
    // g_test_dbus_up points DBUS_SESSION_BUS_ADDRESS at the private bus; restored afterwards.
    ScopedEnvironment sessionBus_{"DBUS_SESSION_BUS_ADDRESS",
                                  environmentVariable("DBUS_SESSION_BUS_ADDRESS")};
    GTestDBus* bus_ = nullptr;
};

// The value is a function rather than a GVariant because the cases are built when the suite is
// registered, while each portal sinks and finally releases a value made for it.
struct PortalCase {
    const char* name;
    GVariant* (*value)();  // a floating value for "color-scheme"
    bool hasReadOne;
    std::optional<ColorScheme> expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const PortalCase& portalCase, std::ostream* out) { *out << portalCase.name; }

class PortalValues : public DesktopAppearanceTest,
                     public ::testing::WithParamInterface<PortalCase> {};

TEST_P(PortalValues, ReadsThePreferredScheme) {
    const PortalCase& parameters = GetParam();
    FakePortal portal(address, parameters.value(), parameters.hasReadOne);
    auto appearance = DesktopAppearance::connect(address);
    EXPECT_EQ(appearance.preferredColorScheme(), parameters.expected);
    // The old portal is asked with Read once ReadOne proves unknown.
    if (!parameters.hasReadOne) {
        // A single entry: the refused ReadOne leaves no trace in the portal, and Read was asked
        // once.
        EXPECT_EQ(portal.methodsCalled(), std::vector<std::string>{"Read"});
    }
}

// An unsigned 1 means dark and an unsigned 2 light. The signed 1 and the string "dark" show that
// the type has to match as well, and MissingKey leads to the portal's NotFound error. Its cast
// gives the lambda the return type GVariant*, without which it would not convert to the function
// pointer.
INSTANTIATE_TEST_SUITE_P(
    DesktopAppearance, PortalValues,
    ::testing::Values(
        PortalCase{"Dark", [] { return g_variant_new_uint32(1); }, true, ColorScheme::dark},
        PortalCase{"Light", [] { return g_variant_new_uint32(2); }, true, ColorScheme::light},
        PortalCase{"NoPreference", [] { return g_variant_new_uint32(0); }, true, std::nullopt},
        PortalCase{"UnknownValue", [] { return g_variant_new_uint32(3); }, true, std::nullopt},
        PortalCase{"String", [] { return g_variant_new_string("dark"); }, true, std::nullopt},
        PortalCase{"SignedInteger", [] { return g_variant_new_int32(1); }, true, std::nullopt},
        PortalCase{"MissingKey", [] { return static_cast<GVariant*>(nullptr); }, true,
                   std::nullopt},
        PortalCase{"OldPortalDark", [] { return g_variant_new_uint32(1); }, false,
                   ColorScheme::dark},
        PortalCase{"OldPortalLight", [] { return g_variant_new_uint32(2); }, false,
                   ColorScheme::light},
        PortalCase{"OldPortalString", [] { return g_variant_new_string("dark"); }, false,
                   std::nullopt}),
    [](const ::testing::TestParamInfo<PortalCase>& testCase) {
        // Names the test in the output, as in ReadsThePreferredScheme/OldPortalDark. GoogleTest
        // requires such names to be unique and free of spaces and punctuation.
        return std::string(testCase.param.name);
    });

TEST_F(DesktopAppearanceTest, NoPortalOnTheBusIsNoPreference) {
    auto appearance = DesktopAppearance::connect(address);
    EXPECT_EQ(appearance.preferredColorScheme(), std::nullopt);
}

TEST_F(DesktopAppearanceTest, SessionBusFromTheEnvironment) {
    // g_test_dbus_up made the private bus the session bus.
    FakePortal portal(address, g_variant_new_uint32(1));
    auto appearance = DesktopAppearance::connect();
    EXPECT_EQ(appearance.preferredColorScheme(), ColorScheme::dark);
}

TEST_F(DesktopAppearanceTest, SessionBusAtTheRuntimeDirectorysSocket) {
    const std::string prefix = "unix:path=";
    // Drops what follows the first comma: "unix:path=/tmp/a,guid=1" becomes "unix:path=/tmp/a".
    // Without a comma, find gives npos and the whole address is kept.
    std::string socket = address.substr(0, address.find(','));
    if (!socket.starts_with(prefix)) GTEST_SKIP() << "the bus has no socket file: " << address;
    oru::testing::TemporaryDirectory runtime;
    // With no address in the environment, connect() has to find the bus at "bus" in
    // XDG_RUNTIME_DIR; the link makes the private daemon's socket appear there.
    std::filesystem::create_symlink(socket.substr(prefix.size()), runtime / "bus");
    ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    FakePortal portal(address, g_variant_new_uint32(2));
    EXPECT_EQ(DesktopAppearance::connect().preferredColorScheme(), ColorScheme::light);
}

TEST_F(DesktopAppearanceTest, ObserverIsCalledWhenThePreferenceChanges) {
    FakePortal portal(address, g_variant_new_uint32(2));
    auto appearance = DesktopAppearance::connect(address);
    std::vector<std::optional<ColorScheme>> seen;
    appearance.observeChanges([&] { seen.push_back(appearance.preferredColorScheme()); });
    // A call through the bus after subscribing: the bus handles the client's messages in
    // order, so the subscription's match rule is in place before the portal emits.
    EXPECT_EQ(appearance.preferredColorScheme(), ColorScheme::light);

    // Stored before the signal goes out, because the observer asks for the preference again from
    // inside its callback.
    portal.setColorScheme(g_variant_new_uint32(1));
    portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                              g_variant_new_uint32(1));
    ASSERT_TRUE(runDefaultContextUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<std::optional<ColorScheme>>{ColorScheme::dark});
}

TEST_F(DesktopAppearanceTest, ObserverIgnoresOtherSettings) {
    FakePortal portal(address, g_variant_new_uint32(2));
    auto appearance = DesktopAppearance::connect(address);
    int calls = 0;
    appearance.observeChanges([&] { ++calls; });
    EXPECT_EQ(appearance.preferredColorScheme(), ColorScheme::light);

    // The first signal has the right namespace and a wrong key, the second a wrong namespace and
    // the right key, so a filter on just one of the two would be noticed.
    portal.emitSettingChanged("org.freedesktop.appearance", "accent-color",
                              g_variant_new("(ddd)", 0.1, 0.2, 0.3));
    portal.emitSettingChanged("org.gnome.desktop.interface", "color-scheme",
                              g_variant_new_string("prefer-dark"));
    // The portal's signals arrive in the order it sends them: once this one has been seen,
    // the two before it have been handled too.
    portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                              g_variant_new_uint32(1));
    ASSERT_TRUE(runDefaultContextUntil([&] { return calls > 0; }));
    // Leaves time for an unwanted further call; the wait above ends at the first one.
    runDefaultContextFor(50ms);
    EXPECT_EQ(calls, 1);
}

TEST_F(DesktopAppearanceTest, LaterObserverReplacesTheEarlierOne) {
    FakePortal portal(address, g_variant_new_uint32(2));
    auto appearance = DesktopAppearance::connect(address);
    int first = 0;
    int second = 0;
    appearance.observeChanges([&] { ++first; });
    appearance.observeChanges([&] { ++second; });
    EXPECT_EQ(appearance.preferredColorScheme(), ColorScheme::light);

    portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                              g_variant_new_uint32(1));
    ASSERT_TRUE(runDefaultContextUntil([&] { return second > 0; }));
    runDefaultContextFor(50ms);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(DesktopAppearanceTest, ObserverSurvivesMoves) {
    FakePortal portal(address, g_variant_new_uint32(1));
    int calls = 0;
    // Declared outside the block so that the final owner outlives the objects it was moved from.
    std::optional<DesktopAppearance> moved;
    {
        auto appearance = DesktopAppearance::connect(address);
        appearance.observeChanges([&] { ++calls; });
        DesktopAppearance constructed(std::move(appearance));
        // Puts a live object in place first, so the next line tests move assignment onto an
        // existing appearance and not construction.
        moved.emplace(DesktopAppearance::connect("unix:path=/nonexistent"));
        *moved = std::move(constructed);
    }
    EXPECT_EQ(moved->preferredColorScheme(), ColorScheme::dark);

    portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                              g_variant_new_uint32(2));
    ASSERT_TRUE(runDefaultContextUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
}

TEST_F(DesktopAppearanceTest, DestroyedAppearanceCallsNoMore) {
    FakePortal portal(address, g_variant_new_uint32(1));
    int destroyedCalls = 0;
    int livingCalls = 0;
    // Serves as the control: its callback proves that the signal was delivered, so a count of zero
    // for the destroyed one cannot come from a lost signal.
    auto living = DesktopAppearance::connect(address);
    living.observeChanges([&] { ++livingCalls; });
    EXPECT_EQ(living.preferredColorScheme(), ColorScheme::dark);
    {
        auto destroyed = DesktopAppearance::connect(address);
        destroyed.observeChanges([&] { ++destroyedCalls; });
        EXPECT_EQ(destroyed.preferredColorScheme(), ColorScheme::dark);
        // Sent to both; the deliveries wait in the default main context, which is not run
        // before `destroyed` goes.
        portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                                  g_variant_new_uint32(2));
        // Gives the signal time to reach the client and be queued while `destroyed` still exists.
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(runDefaultContextUntil([&] { return livingCalls > 0; }));
    runDefaultContextFor(50ms);
    EXPECT_EQ(destroyedCalls, 0);
    EXPECT_EQ(livingCalls, 1);
}

TEST(DesktopAppearance, UnreachableBusIsNoPreference) {
    auto appearance = DesktopAppearance::connect("unix:path=/nonexistent");
    EXPECT_EQ(appearance.preferredColorScheme(), std::nullopt);
    appearance.observeChanges([] {});
}

TEST(DesktopAppearance, SilentBusIsNoPreferenceAfterTheTimeout) {
    // A socket that takes connections (into its backlog) but never says a word: the handshake
    // would wait forever if nothing bounded it.
    oru::testing::TemporaryDirectory directory;
    const std::string socketPath = (directory / "silent").string();
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    // The strict comparison leaves room for the terminating zero, which copy() does not write but
    // the zeroed structure already holds.
    ASSERT_LT(socketPath.size(), sizeof(socketAddress.sun_path));
    socketPath.copy(socketAddress.sun_path, socketPath.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&socketAddress),
                     sizeof(socketAddress)),
              0);
    ASSERT_EQ(::listen(listener, 4), 0);

    // Asked on a thread of its own, so that a wait without end shows as a failure here rather
    // than as a hung test run.
    auto answered = std::make_shared<std::promise<std::optional<views::ColorScheme>>>();
    auto answer = answered->get_future();
    // The thread is detached, and may still be waiting when the test has given up, so it shares
    // ownership of the promise and holds its own copy of the address.
    std::thread([answered, address = "unix:path=" + socketPath] {
        answered->set_value(DesktopAppearance::connect(address).preferredColorScheme());
    }).detach();
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready) << "the connection never gave up";
    EXPECT_EQ(answer.get(), std::nullopt);
    ::close(listener);
}

TEST(DesktopAppearance, MalformedAddressIsNoPreference) {
    EXPECT_EQ(DesktopAppearance::connect("not an address").preferredColorScheme(), std::nullopt);
    EXPECT_EQ(DesktopAppearance::connect("").preferredColorScheme(), std::nullopt);
}

TEST(DesktopAppearance, MovedFromAppearanceKnowsNoPreference) {
    auto appearance = DesktopAppearance::connect("unix:path=/nonexistent");
    DesktopAppearance other(std::move(appearance));
    // NOLINTNEXTLINE(bugprone-use-after-move): a moved-from object stays usable.
    EXPECT_EQ(appearance.preferredColorScheme(), std::nullopt);
    appearance.observeChanges([] {});
}

TEST(DesktopAppearance, WithoutASessionBusNoneIsLaunched) {
    // No address in the environment and no socket in the runtime directory; a dbus-launch on
    // the PATH records whether GIO was allowed to autolaunch a bus (which it tries only with
    // an X11 display).
    oru::testing::TemporaryDirectory directory;
    std::filesystem::create_directory(directory / "runtime");
    std::filesystem::create_directory(directory / "bin");
    const std::filesystem::path launched = directory / "launched";
    // PATH is narrowed to this folder below, so the script gets by with what the shell has built
    // in.
    oru::testing::writeFile(directory / "bin" / "dbus-launch",
                            "#!/bin/sh\necho > '" + launched.string() + "'\nexit 1\n");
    // Without the execute permission the script could not run, and the missing marker file would
    // prove nothing.
    std::filesystem::permissions(directory / "bin" / "dbus-launch",
                                 std::filesystem::perms::owner_all);
    ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", (directory / "runtime").string());
    ScopedEnvironment path("PATH", (directory / "bin").string());
    ScopedEnvironment display("DISPLAY", ":99");

    auto start = std::chrono::steady_clock::now();
    auto appearance = DesktopAppearance::connect();
    EXPECT_EQ(appearance.preferredColorScheme(), std::nullopt);
    appearance.observeChanges([] {});
    // Finding no bus has to be quick, not the result of waiting for a timeout.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(std::filesystem::exists(launched));
}

}  // namespace
}  // namespace platform
