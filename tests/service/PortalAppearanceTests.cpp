/*
 * Tests how the desktop's preferred colour scheme and contrast are read from the settings portal,
 * with a fake portal on a private bus. Reads return their answer directly, while change signals
 * are delivered only when GLib's default main context runs, so tests of observers have to run it.
 * Whatever goes wrong, from a missing key to a bus that never answers, has to end as no
 * preference. Tests that change environment variables put them back at the end of their scope.
 */
#include "service/bus/PortalAppearance.hpp"

#include "support/FakePortal.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace oru::service {
namespace {

using namespace oru::platform;

using namespace std::chrono_literals;
using oru::testing::FakePortal;
using views::ColorScheme;
using views::ColorSchemeContrast;

// Runs GLib's default main context, where signal subscriptions deliver, until `done` holds
// or the deadline passes; whether `done` held.
bool runDefaultContextUntil(const std::function<bool()>& done,
                            std::chrono::milliseconds deadline = 10s) {
    // Fixed once before the loop, so the limit covers the whole wait and not each iteration.
    auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        // The condition is looked at before the deadline, so one that already holds succeeds
        // whatever the time limit.
        if (std::chrono::steady_clock::now() >= end) return false;
        // Sleeps only when nothing was dispatched; queued events are handled one after another
        // without a pause.
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The condition never holds, so the whole duration is spent and the false that comes back means
// nothing.
void runDefaultContextFor(std::chrono::milliseconds duration) {
    runDefaultContextUntil([] { return false; }, duration);
}

// Returns a copy, because the pointer from getenv may become invalid once the variable is set
// again. A variable that is unset gives nullopt, which differs from an empty one.
std::optional<std::string> environmentVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

// Sets (or, given nullopt, removes) an environment variable for the scope's duration.
class ScopedEnvironment {
public:
    // The old value is saved in the initialiser list, before the body overwrites it. Scopes for
    // the same variable may be nested, since they end in reverse order.
    ScopedEnvironment(const char* name, const std::optional<std::string>& value)
        : name_(name), old_(environmentVariable(name)) {
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // A copy would restore the variable a second time, possibly after someone else had set it.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    // A variable that did not exist before is removed again, not left behind empty.
    ~ScopedEnvironment() {
        if (old_) ::setenv(name_.c_str(), old_->c_str(), 1);
        else ::unsetenv(name_.c_str());
    }

private:
    // A copy of its own, so the destructor does not depend on the caller's pointer.
    std::string name_;
    // Holds nullopt if the variable was not set when the scope began.
    std::optional<std::string> old_;
};

// A private bus for each test.
class PortalAppearanceTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // bus.
    void SetUp() override { ASSERT_FALSE(address.empty()); }
    void TearDown() override {
        // Deliver what is still queued for subscriptions that are gone, so nothing leaks.
        runDefaultContextFor(20ms);
    }

    // Must stay above the address, which is read from it during construction.
    oru::testing::PrivateBus bus;  // this process's session bus while it lasts
    const std::string address = bus.address();
};

// One value the portal may hold for the scheme and what has to be made of it.
struct PortalCase {
    const char* name;
    // A function and not a value: the cases are created when the tests are registered, and a
    // floating GVariant is meant to be taken over once by whoever uses it. Each test makes a fresh
    // one.
    GVariant* (*value)();  // a floating value for "color-scheme"
    // False makes the fake behave like an older portal that knows only Read.
    bool hasReadOne;
    // No value means no preference.
    std::optional<ColorScheme> expected;
};

// GoogleTest finds this by argument lookup and prints the name where it would otherwise dump the
// struct's bytes.
void PrintTo(const PortalCase& portalCase, std::ostream* out) {
    *out << portalCase.name;
}

// Joins the private bus of the fixture with the case given as parameter.
class PortalValues : public PortalAppearanceTest,
                     public ::testing::WithParamInterface<PortalCase> {};

TEST_P(PortalValues, ReadsThePreferredScheme) {
    const PortalCase& parameters = GetParam();
    FakePortal portal(address, parameters.value(), parameters.hasReadOne);
    auto appearance = PortalAppearance::connect(address);
    EXPECT_EQ(appearance->preferredColorScheme(), parameters.expected);
    // The old portal is asked with Read once ReadOne proves unknown.
    if (!parameters.hasReadOne) {
        // The comparison is with the whole list, so it also shows that a single Read was enough
        // for one question.
        EXPECT_EQ(portal.methodsCalled(), std::vector<std::string>{"Read"});
    }
}

// Both the type and the number have to fit: an unsigned 1 is dark and an unsigned 2 light, but a
// signed 1 or the string "dark" is no preference, and neither is an unknown 3. The last three
// repeat this through the older method.
INSTANTIATE_TEST_SUITE_P(
    PortalAppearance, PortalValues,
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
        // The name becomes part of the test's name, so it must be unique and may hold only
        // letters, digits and underscores.
        return std::string(testCase.param.name);
    });

// The same shape as the scheme's cases, for the contrast setting.
struct ContrastCase {
    const char* name;
    GVariant* (*value)();  // a floating value for "contrast"; null: the portal has no such key
    bool hasReadOne;
    std::optional<ColorSchemeContrast> expected;
};

void PrintTo(const ContrastCase& contrastCase, std::ostream* out) {
    *out << contrastCase.name;
}

class PortalContrasts : public PortalAppearanceTest,
                        public ::testing::WithParamInterface<ContrastCase> {};

// The scheme is fixed at dark in each case, so a contrast that is missing or of the wrong type can
// be seen to leave it alone.
TEST_P(PortalContrasts, ReadsTheContrastAskedFor) {
    const ContrastCase& parameters = GetParam();
    FakePortal portal(address, g_variant_new_uint32(1), parameters.hasReadOne);
    // A null result skips the call, so the portal has no contrast key at all, which is not the
    // same as a key that holds 0.
    if (GVariant* value = parameters.value()) portal.setContrast(value);
    auto appearance = PortalAppearance::connect(address);
    EXPECT_EQ(appearance->preferredContrast(), parameters.expected);
    // The scheme is read on its own, whatever the contrast.
    EXPECT_EQ(appearance->preferredColorScheme(), ColorScheme::dark);
}

// Only an unsigned 1 asks for more contrast. The number 2, which means light for the scheme, is
// unknown here.
INSTANTIATE_TEST_SUITE_P(
    PortalAppearance, PortalContrasts,
    ::testing::Values(
        ContrastCase{"Higher", [] { return g_variant_new_uint32(1); }, true,
                     ColorSchemeContrast::increased},
        ContrastCase{"NoPreference", [] { return g_variant_new_uint32(0); }, true, std::nullopt},
        ContrastCase{"UnknownValue", [] { return g_variant_new_uint32(2); }, true, std::nullopt},
        ContrastCase{"String", [] { return g_variant_new_string("high"); }, true, std::nullopt},
        ContrastCase{"SignedInteger", [] { return g_variant_new_int32(1); }, true, std::nullopt},
        ContrastCase{"MissingKey", [] { return static_cast<GVariant*>(nullptr); }, true,
                     std::nullopt},
        ContrastCase{"OldPortalHigher", [] { return g_variant_new_uint32(1); }, false,
                     ColorSchemeContrast::increased},
        ContrastCase{"OldPortalMissingKey", [] { return static_cast<GVariant*>(nullptr); }, false,
                     std::nullopt}),
    [](const ::testing::TestParamInfo<ContrastCase>& testCase) {
        return std::string(testCase.param.name);
    });

// The bus works but nobody answers to the portal's name on it; the failed call has to come out as
// an empty value for both settings.
TEST_F(PortalAppearanceTest, NoPortalOnTheBusIsNoPreference) {
    auto appearance = PortalAppearance::connect(address);
    EXPECT_EQ(appearance->preferredColorScheme(), std::nullopt);
    EXPECT_EQ(appearance->preferredContrast(), std::nullopt);
}

TEST_F(PortalAppearanceTest, SessionBusFromTheEnvironment) {
    // g_test_dbus_up made the private bus the session bus.
    FakePortal portal(address, g_variant_new_uint32(1));
    // Without an argument the address is looked up in the surroundings, here in the environment.
    auto appearance = PortalAppearance::connect();
    EXPECT_EQ(appearance->preferredColorScheme(), ColorScheme::dark);
}

// Covers the other way to find the session bus: no address in the environment, but a socket named
// "bus" in the runtime directory.
TEST_F(PortalAppearanceTest, SessionBusAtTheRuntimeDirectorysSocket) {
    const std::string prefix = "unix:path=";
    // Keeps the part before the first comma: "unix:path=/tmp/x,guid=1" becomes "unix:path=/tmp/x".
    // Without a comma the whole address is kept.
    std::string socket = address.substr(0, address.find(','));
    // A bus at an abstract address, for example, has no file that a link could point to.
    if (!socket.starts_with(prefix)) GTEST_SKIP() << "the bus has no socket file: " << address;
    oru::testing::TemporaryDirectory runtime;
    // The link puts the private bus where a real session bus would be, without moving its socket.
    std::filesystem::create_symlink(socket.substr(prefix.size()), runtime / "bus");
    // With the address still set, the bus could be found without the runtime directory and the
    // test would prove nothing.
    ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", runtime.path().string());
    FakePortal portal(address, g_variant_new_uint32(2));
    EXPECT_EQ(PortalAppearance::connect()->preferredColorScheme(), ColorScheme::light);
}

TEST_F(PortalAppearanceTest, ObserverIsCalledWhenThePreferenceChanges) {
    // Starts as light, so the dark seen later can only come from the change.
    FakePortal portal(address, g_variant_new_uint32(2));
    auto appearance = PortalAppearance::connect(address);
    std::vector<std::optional<ColorScheme>> seen;
    // The observer is given no value; it asks for the preference again when called.
    appearance->observeChanges([&] { seen.push_back(appearance->preferredColorScheme()); });
    // A call through the bus after subscribing: the bus handles the client's messages in
    // order, so the subscription's match rule is in place before the portal emits.
    EXPECT_EQ(appearance->preferredColorScheme(), ColorScheme::light);

    // Changed before the signal goes out, so that an observer reading the preference in its
    // callback finds the new value.
    portal.setColorScheme(g_variant_new_uint32(1));
    portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                              g_variant_new_uint32(1));
    ASSERT_TRUE(runDefaultContextUntil([&] { return !seen.empty(); }));
    // Comparing the whole list also shows that one signal led to one call.
    EXPECT_EQ(seen, std::vector<std::optional<ColorScheme>>{ColorScheme::dark});
}

TEST_F(PortalAppearanceTest, ObserverIsCalledWhenTheContrastChanges) {
    FakePortal portal(address, g_variant_new_uint32(2));
    portal.setContrast(g_variant_new_uint32(0));
    auto appearance = PortalAppearance::connect(address);
    std::vector<std::optional<ColorSchemeContrast>> seen;
    appearance->observeChanges([&] { seen.push_back(appearance->preferredContrast()); });
    // Besides checking the start value, this round trip makes sure the subscription is in place
    // before the first signal.
    EXPECT_EQ(appearance->preferredContrast(), std::nullopt);

    portal.setContrast(g_variant_new_uint32(1));
    portal.emitSettingChanged("org.freedesktop.appearance", "contrast", g_variant_new_uint32(1));
    // Waits for the first call before changing the value again; otherwise the observer could read
    // the second value already in its first call.
    ASSERT_TRUE(runDefaultContextUntil([&] { return seen.size() == 1; }));
    portal.setContrast(g_variant_new_uint32(0));
    portal.emitSettingChanged("org.freedesktop.appearance", "contrast", g_variant_new_uint32(0));
    ASSERT_TRUE(runDefaultContextUntil([&] { return seen.size() == 2; }));
    // Going back to no preference is a change as well and must be reported.
    EXPECT_EQ(seen, (std::vector<std::optional<ColorSchemeContrast>>{ColorSchemeContrast::increased,
                                                                     std::nullopt}));
}

// A signal counts only if both its namespace and its key match. The first one sent has the right
// namespace with another key, the next two have a known key in another namespace.
TEST_F(PortalAppearanceTest, ObserverIgnoresOtherSettings) {
    FakePortal portal(address, g_variant_new_uint32(2));
    auto appearance = PortalAppearance::connect(address);
    int calls = 0;
    appearance->observeChanges([&] { ++calls; });
    EXPECT_EQ(appearance->preferredColorScheme(), ColorScheme::light);

    portal.emitSettingChanged("org.freedesktop.appearance", "accent-color",
                              g_variant_new("(ddd)", 0.1, 0.2, 0.3));
    portal.emitSettingChanged("org.gnome.desktop.interface", "color-scheme",
                              g_variant_new_string("prefer-dark"));
    portal.emitSettingChanged("org.gnome.desktop.a11y.interface", "contrast",
                              g_variant_new_uint32(1));
    // The portal's signals arrive in the order it sends them: once this one has been seen,
    // those before it have been handled too.
    portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                              g_variant_new_uint32(1));
    ASSERT_TRUE(runDefaultContextUntil([&] { return calls > 0; }));
    // Runs a little longer, so a call too many would still be counted.
    runDefaultContextFor(50ms);
    EXPECT_EQ(calls, 1);
}

// There is room for one observer: registering a second must end the first, not add to it.
TEST_F(PortalAppearanceTest, LaterObserverReplacesTheEarlierOne) {
    FakePortal portal(address, g_variant_new_uint32(2));
    auto appearance = PortalAppearance::connect(address);
    int first = 0;
    int second = 0;
    appearance->observeChanges([&] { ++first; });
    appearance->observeChanges([&] { ++second; });
    // Makes sure the second subscription is in place on the bus before the signal is sent.
    EXPECT_EQ(appearance->preferredColorScheme(), ColorScheme::light);

    portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                              g_variant_new_uint32(1));
    ASSERT_TRUE(runDefaultContextUntil([&] { return second > 0; }));
    // Gives a late call to the first observer the chance to show itself before the counts are
    // compared.
    runDefaultContextFor(50ms);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

// Two appearances watch the same portal and one is destroyed while its signal is still waiting.
// The living one proves that the signal was really sent.
TEST_F(PortalAppearanceTest, DestroyedAppearanceCallsNoMore) {
    FakePortal portal(address, g_variant_new_uint32(1));
    int destroyedCalls = 0;
    int livingCalls = 0;
    auto living = PortalAppearance::connect(address);
    living->observeChanges([&] { ++livingCalls; });
    EXPECT_EQ(living->preferredColorScheme(), ColorScheme::dark);
    {
        auto destroyed = PortalAppearance::connect(address);
        destroyed->observeChanges([&] { ++destroyedCalls; });
        EXPECT_EQ(destroyed->preferredColorScheme(), ColorScheme::dark);
        // Sent to both; the deliveries wait in the default main context, which is not run
        // before `destroyed` goes.
        portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                                  g_variant_new_uint32(2));
        // Gives the signal time to arrive from the bus, so that it is already queued when the
        // object is destroyed.
        std::this_thread::sleep_for(50ms);
    }
    // Once the living observer has been called, a zero for the other one cannot be put down to a
    // signal that never came.
    ASSERT_TRUE(runDefaultContextUntil([&] { return livingCalls > 0; }));
    runDefaultContextFor(50ms);
    EXPECT_EQ(destroyedCalls, 0);
    EXPECT_EQ(livingCalls, 1);
}

// A failed connection still gives an object that can be used: it has no preference and accepts an
// observer that has nothing to report.
TEST(PortalAppearance, UnreachableBusIsNoPreference) {
    auto appearance = PortalAppearance::connect("unix:path=/nonexistent");
    EXPECT_EQ(appearance->preferredColorScheme(), std::nullopt);
    appearance->observeChanges([] {});
}

TEST(PortalAppearance, SilentBusIsNoPreferenceAfterTheTimeout) {
    // A socket that takes connections (into its backlog) but never says a word: the handshake
    // would wait forever if nothing bounded it.
    oru::testing::TemporaryDirectory directory;
    // Kept in a temporary directory, so the name is free and the socket file goes away with it.
    const std::string socketPath = (directory / "silent").string();
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un socketAddress{};
    socketAddress.sun_family = AF_UNIX;
    // Has to be strictly shorter than the array, so that a zero from the initialisation remains
    // after the copied path.
    ASSERT_LT(socketPath.size(), sizeof(socketAddress.sun_path));
    socketPath.copy(socketAddress.sun_path, socketPath.size());
    ASSERT_EQ(
        ::bind(listener, reinterpret_cast<const sockaddr*>(&socketAddress), sizeof(socketAddress)),
        0);
    // From here on the kernel completes connections by itself, though accept is never called.
    ASSERT_EQ(::listen(listener, 4), 0);

    // Asked on a thread of its own, so that a wait without end shows as a failure here rather
    // than as a hung test run.
    auto answered = std::make_shared<std::promise<std::optional<views::ColorScheme>>>();
    // The promise is shared with the thread because that thread is detached: if the wait below
    // fails, it may go on after this function has returned.
    auto answer = answered->get_future();
    // The address is captured by value for the same reason, as the thread must not refer to locals
    // of the test.
    std::thread([answered, address = "unix:path=" + socketPath] {
        answered->set_value(PortalAppearance::connect(address)->preferredColorScheme());
    }).detach();
    // The 30 seconds are an upper limit for a slow machine, not the time expected; an answer ends
    // the wait at once.
    ASSERT_EQ(answer.wait_for(30s), std::future_status::ready) << "the connection never gave up";
    EXPECT_EQ(answer.get(), std::nullopt);
    ::close(listener);
}

// An address that cannot be used must not give a null pointer or throw, since the result is
// dereferenced straight away.
TEST(PortalAppearance, MalformedAddressIsNoPreference) {
    EXPECT_EQ(PortalAppearance::connect("not an address")->preferredColorScheme(), std::nullopt);
    EXPECT_EQ(PortalAppearance::connect("")->preferredColorScheme(), std::nullopt);
}

TEST(PortalAppearance, WithoutASessionBusNoneIsLaunched) {
    // No address in the environment and no socket in the runtime directory; a dbus-launch on
    // the PATH records whether GIO was allowed to autolaunch a bus (which it tries only with
    // an X11 display).
    oru::testing::TemporaryDirectory directory;
    std::filesystem::create_directory(directory / "runtime");
    std::filesystem::create_directory(directory / "bin");
    // Exists only if the script below has been run.
    const std::filesystem::path launched = directory / "launched";
    // The script uses an absolute interpreter path and the shell's own echo, so it works although
    // PATH will lead nowhere else.
    oru::testing::writeFile(directory / "bin" / "dbus-launch",
                            "#!/bin/sh\necho > '" + launched.string() + "'\nexit 1\n");
    // Without the execute permission the script could not run, and the missing marker would prove
    // nothing.
    std::filesystem::permissions(directory / "bin" / "dbus-launch",
                                 std::filesystem::perms::owner_all);
    ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", (directory / "runtime").string());
    // Replaces the whole PATH, so that a dbus-launch installed on the machine cannot be found
    // instead of this one.
    ScopedEnvironment path("PATH", (directory / "bin").string());
    ScopedEnvironment display("DISPLAY", ":99");

    auto start = std::chrono::steady_clock::now();
    auto appearance = PortalAppearance::connect();
    EXPECT_EQ(appearance->preferredColorScheme(), std::nullopt);
    // Registering an observer must not start a bus either, so it comes before the check for the
    // marker.
    appearance->observeChanges([] {});
    // A missing bus has to be noticed at once, without waiting for a timeout as with the silent
    // socket.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_FALSE(std::filesystem::exists(launched));
}

// The program reaches the portal through the module; one that is missing or is another
// library is said so, and the service goes on without a preference.
TEST(DesktopAppearanceModule, ConnectsThroughTheModuleOrSaysWhyNot) {
    // With neither variable set, a module that loads finds no session bus, so the preference
    // expected from it is empty.
    ScopedEnvironment noAddress("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    ScopedEnvironment runtimeDir("XDG_RUNTIME_DIR", std::nullopt);
    // The locations are tried in turn: in the first case the missing file is passed over and the
    // real module after it is used. The last case names a library that exists but is not the one
    // wanted, and must give the same error as a missing one.
    const struct {
        std::vector<std::filesystem::path> locations;
        const char* error;  // nullptr: connects
    } cases[] = {
        {{"/nonexistent/oru-session-bus.so", ORU_SESSION_BUS_MODULE}, nullptr},
        {{"/nonexistent/oru-session-bus.so"}, "no session bus module"},
        {{ORU_DRAWING_MODULE}, "no session bus module"},
    };
    for (const auto& given : cases) {
        // The last location tells the cases apart, as two of them begin with the same missing
        // file.
        SCOPED_TRACE(given.locations.back());
        const auto connected = connectDesktopAppearance(given.locations);
        if (!given.error) {
            ASSERT_TRUE(connected.has_value()) << connected.error();
            // Having a value says only that the call succeeded; the pointer in it is checked
            // separately before it is used.
            ASSERT_NE(*connected, nullptr);
            EXPECT_EQ((*connected)->preferredColorScheme(), std::nullopt);
        } else {
            ASSERT_FALSE(connected.has_value());
            // Looks for a part of the message, so its remaining wording is free to change.
            EXPECT_NE(connected.error().find(given.error), std::string::npos) << connected.error();
        }
    }
}

}  // namespace
}  // namespace oru::service
