// The widget service run for real beside the real bridge: pictures that follow what the bridge
// publishes and the desktop's appearance, reload requests by kind, entries that come due, and a
// clean end.

#include "model/WidgetConfig.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/widgetkit/WidgetCenter.hpp"

#include "support/Documents.hpp"
#include "support/FakePortal.hpp"
#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace oru {
namespace {

using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy machine; the waits end as soon as the awaited
// thing happens.
constexpr auto patience = 20s;

// The widget's background in an opaque picture, as cairo reads its pixels (0xAARRGGBB).
constexpr std::uint32_t lightBackground = 0xFFFAFAFA;
constexpr std::uint32_t darkBackground = 0xFF26272B;

class WidgetService : public ::testing::Test {
protected:
    testing::TemporaryDirectory directory;

    void SetUp() override {
        std::filesystem::create_directories(directory / "runtime");
        std::filesystem::permissions(directory / "runtime", std::filesystem::perms::owner_all);
    }

    [[nodiscard]] std::map<std::string, std::string> environment() const {
        return {{"XDG_DATA_HOME", (directory / "data").string()},
                {"XDG_RUNTIME_DIR", (directory / "runtime").string()},
                {"HOME", (directory / "home").string()},
                {"LANG", "C.UTF-8"},
                {"TZ", "UTC"}};
    }

    [[nodiscard]] std::filesystem::path socket() const {
        return *platform::reloadSocketPath(
            platform::UserDirectories::from({.xdgRuntimeDir = (directory / "runtime").string()}),
            WidgetConfig::appGroup);
    }

    [[nodiscard]] std::filesystem::path picture(const std::string& name) const {
        return directory / "pictures" / name;
    }

    // The picture's bytes, or none while there is no picture.
    [[nodiscard]] std::optional<std::string> contents(const std::string& name) const {
        if (!std::filesystem::exists(picture(name))) return std::nullopt;
        return testing::readFile(picture(name));
    }

    // The pixel near the picture's top left corner, where only the background shows; none
    // while there is no picture.
    [[nodiscard]] std::optional<std::uint32_t> background(const std::string& name) const {
        const auto pixels = testing::readPng(picture(name));
        if (!pixels) return std::nullopt;
        return pixels->at(4, 4);
    }

    // The service, with `moreEnvironment` added to the test's environment.
    std::unique_ptr<testing::BackgroundProcess> startService(
        std::vector<std::string> arguments,
        const std::map<std::string, std::string>& moreEnvironment = {}) {
        arguments.insert(arguments.end(), {"--output", (directory / "pictures").string()});
        auto serviceEnvironment = environment();
        for (const auto& [name, value] : moreEnvironment) serviceEnvironment[name] = value;
        return std::make_unique<testing::BackgroundProcess>(ORU_WIDGET_EXECUTABLE, arguments,
                                                            serviceEnvironment);
    }

    void publish(const std::string& document) {
        const auto published = testing::runProgram(ORU_BRIDGE_EXECUTABLE, {}, environment(), document);
        ASSERT_EQ(published.exitStatus, 0) << published.standardError;
    }

    // Waits until every named picture differs from what it was.
    bool changed(const std::map<std::string, std::optional<std::string>>& before) {
        return testing::eventually(patience, [&] {
            for (const auto& [name, bytes] : before) {
                if (contents(name) == bytes) return false;
            }
            return true;
        });
    }

    std::map<std::string, std::optional<std::string>> current(
        const std::vector<std::string>& names) const {
        std::map<std::string, std::optional<std::string>> pictures;
        for (const auto& name : names) pictures[name] = contents(name);
        return pictures;
    }

    // Ends the service as a session manager would, and checks it went cleanly.
    void stop(testing::BackgroundProcess& service) {
        service.signal(SIGTERM);
        const auto finished = service.waitForExit(patience);
        ASSERT_TRUE(finished.has_value()) << "the service did not end on SIGTERM";
        EXPECT_EQ(finished->exitStatus, 0) << finished->standardError;
        EXPECT_FALSE(std::filesystem::exists(socket()));
    }
};

TEST_F(WidgetService, PicturesFollowWhatTheBridgePublishes) {
    const std::vector<std::string> names{"small-light.png", "medium-light.png"};
    auto service = startService({"--family", "all", "--scheme", "light"});
    // With nothing published yet, the widget shows its empty state.
    ASSERT_TRUE(changed(current(names))) << service->standardError();
    EXPECT_TRUE(std::filesystem::exists(socket()));
    EXPECT_EQ(service->standardOutput(),
              picture("small-light.png").string() + "\n" + picture("medium-light.png").string() + "\n");

    for (int usedPct : {40, 75}) {
        const auto before = current(names);
        publish(testing::oneReportDocument(testing::millisecondsNow(), usedPct));
        EXPECT_TRUE(changed(before)) << "no new pictures after publishing " << usedPct;
    }
    EXPECT_EQ(testing::readFile(picture("small-light.png")).substr(1, 3), "PNG");
    stop(*service);
}

TEST_F(WidgetService, ReloadsOnlyForItsOwnKindSpelledExactly) {
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    auto service = startService({"--family", "small", "--scheme", "dark"});
    ASSERT_TRUE(changed({{"small-dark.png", std::nullopt}})) << service->standardError();

    // A new snapshot lands without a reload request of its own.
    testing::writeFile(directory / "data" / WidgetConfig::appGroup / "quota.json",
                       testing::oneReportDocument(testing::millisecondsNow(), 90));
    const platform::SocketWidgetCenter center(socket());
    const auto before = current({"small-dark.png"});
    for (const char* otherKind : {"oruquota", "ORUQUOTA", "OruQuota ", "Other"}) {
        center.reloadTimelines(otherKind);
    }
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(current({"small-dark.png"}), before) << "a request for another kind reloaded";

    center.reloadTimelines("OruQuota");
    EXPECT_TRUE(changed(before)) << "the widget's own kind did not reload";
    stop(*service);
}

TEST_F(WidgetService, RedrawsWhenAnEntryComesDueWithoutAnyPublish) {
    // The data turn stale five minutes after they were updated: here five seconds from now.
    const long long startedAt = testing::millisecondsNow();
    publish(testing::oneReportDocument(startedAt - 295'000, 40));
    auto service = startService({"--family", "medium", "--scheme", "light"});
    ASSERT_TRUE(changed({{"medium-light.png", std::nullopt}})) << service->standardError();
    ASSERT_LT(testing::millisecondsNow(), startedAt + 5'000)
        << "the machine was too slow to see the fresh entry first";

    EXPECT_TRUE(changed(current({"medium-light.png"}))) << "the stale entry was not drawn";
    EXPECT_GE(testing::millisecondsNow(), startedAt + 5'000);
    stop(*service);
}

TEST_F(WidgetService, AutoFollowsTheDesktopsAppearance) {
    // Declared in this order so that the service ends before the portal, and the portal before
    // the bus, however the test ends.
    const testing::PrivateBus bus;
    testing::FakePortal portal(bus.address(), g_variant_new_uint32(1));  // prefers dark
    auto service = startService({"--family", "small", "--scheme", "auto"},
                                {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    ASSERT_TRUE(changed({{"small-auto.png", std::nullopt}})) << service->standardError();
    EXPECT_EQ(background("small-auto.png"), darkBackground);

    // The service listens for changes before it first asks the portal, and draws only once
    // answered: by now the announcement cannot pass it by.
    portal.setColorScheme(g_variant_new_uint32(2));  // prefers light
    portal.emitSettingChanged("org.freedesktop.appearance", "color-scheme",
                              g_variant_new_uint32(2));
    EXPECT_TRUE(testing::eventually(
        patience, [&] { return background("small-auto.png") == lightBackground; }))
        << "still " << std::hex << background("small-auto.png").value_or(0) << "\n"
        << service->standardError();
    stop(*service);
}

TEST_F(WidgetService, AutoIsLightWhereNoPreferenceCanBeRead) {
    const testing::PrivateBus bus;  // with no portal on it
    const struct {
        const char* name;
        std::string busAddress;
    } cases[] = {
        {"no portal on the bus", bus.address()},
        {"no bus at the address", "unix:path=" + (directory / "no-bus").string()},
    };
    for (const auto& [name, busAddress] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(directory / "pictures");
        auto service = startService({"--family", "small", "--scheme", "auto"},
                                    {{"DBUS_SESSION_BUS_ADDRESS", busAddress}});
        ASSERT_TRUE(changed({{"small-auto.png", std::nullopt}})) << service->standardError();
        EXPECT_EQ(background("small-auto.png"), lightBackground);
        stop(*service);
    }
}

TEST_F(WidgetService, OnceDrawsEveryPlacementAndEnds) {
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    const auto once = testing::runProgram(
        ORU_WIDGET_EXECUTABLE,
        {"--once", "--svg", "--scheme", "light", "--scheme", "dark", "--output",
         (directory / "pictures").string()},
        environment(), "");
    EXPECT_EQ(once.exitStatus, 0) << once.standardError;
    for (const char* name : {"small-light", "small-dark", "medium-light", "medium-dark"}) {
        EXPECT_EQ(contents(std::string(name) + ".png").value_or("").substr(1, 3), "PNG") << name;
        EXPECT_NE(contents(std::string(name) + ".svg").value_or("").find("oru://usage"),
                  std::string::npos)
            << name;
        EXPECT_NE(once.standardOutput.find(picture(std::string(name) + ".png").string() + "\n"),
                  std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(socket()));
}

TEST_F(WidgetService, RefusesAnOutputThatIsNoDirectory) {
    testing::writeFile(directory / "pictures", "a file");
    const auto refused = testing::runProgram(
        ORU_WIDGET_EXECUTABLE, {"--once", "--output", (directory / "pictures").string()},
        environment(), "");
    EXPECT_EQ(refused.exitStatus, 73);
    EXPECT_NE(refused.standardError.find(directory.path().string()), std::string::npos)
        << refused.standardError;
}

}  // namespace
}  // namespace oru
