// The widget service run for real beside the real bridge: pictures and text lines that follow
// what the bridge publishes, the desktop's appearance and the system's time zone, reload
// requests by kind, entries that come due, files and folders that change under it, and a clean
// end.

#include "model/WidgetConfig.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/reload/WidgetCenter.hpp"
#include "service/WidgetService.hpp"
#include "service/outputs/TextLineOutput.hpp"

#include "platform/foundation/IsolatedText.hpp"
#include "support/Documents.hpp"
#include "support/FakePortal.hpp"
#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"
#include "support/WidgetServiceFixture.hpp"

#include <gtest/gtest.h>
#include <boost/json.hpp>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sysexits.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace oru {
namespace {

using namespace std::chrono_literals;

using testing::darkBackground;
using testing::lightBackground;
using testing::patience;

class WidgetService : public testing::WidgetServiceFixture {};

TEST_F(WidgetService, PicturesFollowWhatTheBridgePublishes) {
    const std::vector<std::string> names{"small-light.png", "medium-light.png"};
    auto service = startService({"--family", "all", "--scheme", "light"});
    // With nothing published yet, the widget shows its empty state.
    ASSERT_TRUE(changed(current(names))) << service->standardError();
    EXPECT_EQ(sockets(), 1U);
    EXPECT_EQ(service->standardOutput(), picture("small-light.png").string() + "\n" +
                                             picture("medium-light.png").string() + "\n");

    for (int usedPct : {40, 75}) {
        SCOPED_TRACE(::testing::Message() << "publishing " << usedPct << "% used");
        const auto before = current(names);
        publish(testing::oneReportDocument(testing::millisecondsNow(), usedPct));
        EXPECT_TRUE(changed(before)) << "no new pictures";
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
    const platform::SocketWidgetCenter center(reloadFolder());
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
        const bool drawn = changed({{"small-auto.png", std::nullopt}});
        EXPECT_TRUE(drawn) << service->standardError();
        if (!drawn) continue;
        EXPECT_EQ(background("small-auto.png"), lightBackground);
        stop(*service);
    }
}

// --contrast auto follows the desktop's contrast whatever the scheme: a placement of a fixed
// scheme asks the desktop too, and is drawn anew when the desktop asks for another contrast.
TEST_F(WidgetService, AutoContrastFollowsTheDesktop) {
    const testing::PrivateBus bus;
    testing::FakePortal portal(bus.address(), g_variant_new_uint32(1));  // prefers dark
    portal.setContrast(g_variant_new_uint32(1));                         // asks for more
    auto service = startService({"--family", "small", "--scheme", "light"},
                                {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << service->standardError();
    EXPECT_EQ(background("small-light.png"), testing::highContrastLightBackground);

    portal.setContrast(g_variant_new_uint32(0));  // no preference
    portal.emitSettingChanged("org.freedesktop.appearance", "contrast", g_variant_new_uint32(0));
    EXPECT_TRUE(testing::eventually(
        patience, [&] { return background("small-light.png") == lightBackground; }))
        << "still " << std::hex << background("small-light.png").value_or(0) << "\n"
        << service->standardError();
    stop(*service);
}

// A fixed contrast is drawn whatever the desktop asks for; auto is normal where the desktop
// states no preference, has no "contrast" setting, or cannot be asked.
TEST_F(WidgetService, DrawsTheContrastAskedForOrTheDesktops) {
    const testing::PrivateBus bus;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool portal;
        std::optional<guint32> desktopContrast;  // none: the portal has no such setting
        std::uint32_t background;
    } cases[] = {
        {"high asked for",
         {"--contrast", "high"},
         false,
         std::nullopt,
         testing::highContrastDarkBackground},
        {"normal asked for", {"--contrast", "normal"}, true, 1, darkBackground},
        {"auto, the desktop asks for more", {}, true, 1, testing::highContrastDarkBackground},
        {"auto, no preference", {"--contrast", "auto"}, true, 0, darkBackground},
        {"auto, no such setting", {}, true, std::nullopt, darkBackground},
        {"auto, no portal", {}, false, std::nullopt, darkBackground},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        std::unique_ptr<testing::FakePortal> portal;
        if (given.portal) {
            portal = std::make_unique<testing::FakePortal>(bus.address(), g_variant_new_uint32(2));
            if (given.desktopContrast) {
                portal->setContrast(g_variant_new_uint32(*given.desktopContrast));
            }
        }
        std::filesystem::remove_all(directory / "pictures");
        std::vector<std::string> arguments{"--once",
                                           "--family",
                                           "small",
                                           "--scheme",
                                           "dark",
                                           "--output",
                                           (directory / "pictures").string()};
        arguments.insert(arguments.end(), given.arguments.begin(), given.arguments.end());
        auto serviceEnvironment = environment();
        serviceEnvironment["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
        const auto ran =
            testing::runProgram(ORU_WIDGET_EXECUTABLE, arguments, serviceEnvironment, "");
        EXPECT_EQ(ran.exitStatus, 0) << ran.standardError;
        EXPECT_EQ(background("small-dark.png"), given.background) << ran.standardError;
    }
}

TEST_F(WidgetService, EndsCleanlyOnEachEndingSignal) {
    for (int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove_all(directory / "pictures");
        auto service = startService({"--family", "small", "--scheme", "light"});
        const bool drawn = changed({{"small-light.png", std::nullopt}});
        EXPECT_TRUE(drawn) << service->standardError();
        if (!drawn) continue;
        const bool listening = sockets() == 1;
        EXPECT_TRUE(listening);
        if (!listening) continue;
        stop(*service, signal);
    }
}

TEST_F(WidgetService, KeepsDrawingWhenNobodyReadsItsOutput) {
    // Standard output is a pipe whose reader has gone before the service starts, as when the
    // terminal or the program reading it has closed: the shell opens the pipe (a FIFO here)
    // for writing while it holds it open for reading too, then lets go of the reading side.
    // SIGPIPE starts with its default action, as from a terminal; the test process may have
    // come to ignore it (GDBus does), and children inherit that.
    const auto fifo = directory / "output";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> arguments{"--default-signal=PIPE",
                                       "/bin/sh",
                                       "-c",
                                       R"(exec 5<>"$1" 1>"$1" 5<&-; shift; exec "$@")",
                                       "sh",
                                       fifo.string(),
                                       ORU_WIDGET_EXECUTABLE,
                                       "--family",
                                       "small",
                                       "--scheme",
                                       "light",
                                       "--output",
                                       (directory / "pictures").string()};
    testing::BackgroundProcess service("/usr/bin/env", arguments, environment());
    ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << service.standardError();

    const auto before = current({"small-light.png"});
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    EXPECT_TRUE(changed(before)) << service.standardError();
    stop(service);
}

TEST_F(WidgetService, MakesItsOutputDirectoryAgainWhenItWasRemoved) {
    auto service = startService({"--family", "small", "--scheme", "light"});
    ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << service->standardError();

    std::filesystem::remove_all(directory / "pictures");
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    EXPECT_TRUE(changed({{"small-light.png", std::nullopt}})) << service->standardError();
    stop(*service);
}

// A picture that could not be written is tried again until it is: on its own a moment later,
// and at the next event, such as a publish of the same snapshot, which changes nothing else.
TEST_F(WidgetService, DrawsAPictureThatFailedOnceItCanBeWritten) {
    const struct {
        const char* name;
        bool publishAgain;
    } cases[] = {{"on its own", false}, {"at a publish of the same snapshot", true}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        auto service = startService({"--family", "small", "--scheme", "light"});
        ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << service->standardError();

        // A folder in the picture's place: replacing the picture fails.
        std::filesystem::remove(picture("small-light.png"));
        std::filesystem::create_directory(picture("small-light.png"));
        const std::string document = testing::oneReportDocument(testing::millisecondsNow(), 40);
        publish(document);
        ASSERT_TRUE(testing::eventually(patience, [&] {
            return service->standardError().find("cannot draw small-light") != std::string::npos;
        })) << service->standardError();

        std::filesystem::remove(picture("small-light.png"));
        if (given.publishAgain) publish(document);
        EXPECT_TRUE(testing::eventually(patience, [&] {
            return std::filesystem::is_regular_file(picture("small-light.png"));
        })) << service->standardError();
        stop(*service);
        std::filesystem::remove_all(directory / "pictures");
    }
}

// A socket folder it cannot listen in yet does not leave the service deaf: it says so once,
// tries again, and reloads once it listens.
TEST_F(WidgetService, ListensOnceItsSocketFolderLetsIt) {
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::function<void()> mend;
        const char* said;
    } cases[] = {
        // The user's own folder, left open to everyone: another user could put a socket of
        // their own in the service's place.
        {"a folder others can write to",
         [&] {
             std::filesystem::create_directories(reloadFolder());
             ASSERT_EQ(::chmod(reloadFolder().c_str(), 0777), 0);
         },
         [&] { ASSERT_EQ(::chmod(reloadFolder().c_str(), 0700), 0); },
         "refusing a directory that others can write to"},
        // Started at login before the session has made its runtime directory.
        {"no runtime directory yet", [&] { std::filesystem::remove_all(runtime); },
         [&] {
             std::filesystem::create_directory(runtime);
             std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
         },
         "cannot create the folder"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        given.spoil();
        auto service = startService({"--family", "small", "--scheme", "light"});
        ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << service->standardError();
        EXPECT_EQ(sockets(), 0U);
        // Tried again at least once before the folder is mended.
        std::this_thread::sleep_for(1500ms);
        given.mend();
        ASSERT_TRUE(testing::eventually(patience, [&] { return sockets() == 1; }))
            << service->standardError();

        const auto before = current({"small-light.png"});
        publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
        EXPECT_TRUE(changed(before)) << service->standardError();
        const std::string said = service->standardError();
        EXPECT_EQ(lines(said).size(), 2U) << said;
        EXPECT_NE(said.find(std::string("reload requests cannot reach the service: ") + given.said),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("reload requests reach the service now"), std::string::npos) << said;
        stop(*service);
        std::filesystem::remove_all(directory / "pictures");
        std::filesystem::remove_all(directory / "data");
    }
}

// A runtime directory deep enough that the socket's path does not fit in a socket address
// (108 bytes): the service listens, and the bridge reaches it, all the same.
TEST_F(WidgetService, ReloadsThroughASocketPathLongerThanAnAddress) {
    runtime = directory / std::string(100, 'r');
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ASSERT_GT((reloadFolder() / "1234-00000000.socket").native().size(), 108U);

    auto service = startService({"--family", "small", "--scheme", "light"});
    ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << service->standardError();
    ASSERT_TRUE(testing::eventually(patience, [&] { return sockets() == 1; }))
        << service->standardError();
    const auto before = current({"small-light.png"});
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    EXPECT_TRUE(changed(before)) << service->standardError();
    EXPECT_EQ(service->standardError(), "");
    stop(*service);
}

TEST_F(WidgetService, EveryRunningServiceRedrawsAfterOnePublish) {
    // As the user unit's pictures and a window started by hand would be: each draws into its
    // own folder.
    auto first = startService({"--family", "small", "--scheme", "light"});
    auto second = startService({"--family", "small", "--scheme", "dark"}, {}, "pictures/second");
    const std::vector<std::string> names{"small-light.png", "second/small-dark.png"};
    ASSERT_TRUE(changed({{names[0], std::nullopt}, {names[1], std::nullopt}}))
        << first->standardError() << second->standardError();
    EXPECT_EQ(sockets(), 2U);

    for (int usedPct : {40, 75}) {
        SCOPED_TRACE(::testing::Message() << "publishing " << usedPct << "% used");
        const auto before = current(names);
        publish(testing::oneReportDocument(testing::millisecondsNow(), usedPct));
        EXPECT_TRUE(changed(before)) << "not every service redrew";
    }
    stop(*second);
    stop(*first);
}

TEST_F(WidgetService, AKilledServiceHoldsNothingUp) {
    auto live = startService({"--family", "small", "--scheme", "light"});
    auto killed = startService({"--family", "small", "--scheme", "dark"}, {}, "pictures/second");
    ASSERT_TRUE(
        changed({{"small-light.png", std::nullopt}, {"second/small-dark.png", std::nullopt}}))
        << live->standardError() << killed->standardError();
    killed->signal(SIGKILL);
    ASSERT_TRUE(killed->waitForExit(patience).has_value());
    EXPECT_EQ(sockets(), 2U) << "a killed service removes nothing";

    // The next publish reaches the live service and clears the dead one's socket away.
    const auto before = current({"small-light.png", "second/small-dark.png"});
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    EXPECT_EQ(sockets(), 1U) << "the dead service's socket is still there";
    EXPECT_TRUE(changed({{"small-light.png", before.at("small-light.png")}}))
        << live->standardError();

    // Nor does the killed service's folder stay taken.
    auto next = startService({"--family", "small", "--scheme", "dark"}, {}, "pictures/second");
    EXPECT_TRUE(changed({{"second/small-dark.png", before.at("second/small-dark.png")}}))
        << next->standardError();
    stop(*next);
    stop(*live);
}

TEST_F(WidgetService, ASecondServiceOnTheSameOutputIsRefused) {
    auto first = startService({"--family", "small", "--scheme", "light"});
    ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << first->standardError();

    // Whatever it would draw, and drawing once too: it would replace the first one's pictures.
    const std::string pid = std::to_string(first->pid());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--family", "small", "--scheme", "dark"},
          std::vector<std::string>{"--once", "--family", "small", "--scheme", "light"}}) {
        SCOPED_TRACE(arguments.front());
        auto second = startService(arguments);
        const auto refused = second->waitForExit(patience);
        ASSERT_TRUE(refused.has_value()) << "the second service runs";
        EXPECT_EQ(refused->exitStatus, 75);
        EXPECT_EQ(refused->standardOutput, "");
        EXPECT_EQ(refused->standardError,
                  "oru-quota-widget: another widget service (process " + pid +
                      ") already draws into \"" + (directory / "pictures").string() +
                      "\"; stop it with \"kill " + pid + "\", or give this one another --output\n");
    }
    EXPECT_FALSE(std::filesystem::exists(picture("small-dark.png")));
    EXPECT_EQ(sockets(), 1U);

    const auto before = current({"small-light.png"});
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    EXPECT_TRUE(changed(before)) << "the first service stopped redrawing";
    stop(*first);
}

TEST_F(WidgetService, DatesFollowTheSystemsTimeZoneWhileItRuns) {
    // TZ names a zone file through a link, as /etc/localtime is one, and the zone changes
    // by repointing the link. Only the files' names matter: the zones' rules are ICU's.
    for (const char* zone : {"Asia/Tokyo", "America/New_York"}) {
        testing::writeFile(directory / "zoneinfo" / zone, "");
    }
    const auto link = directory / "localtime";
    auto pointAt = [&](const char* zone) {
        std::filesystem::remove(link);
        std::filesystem::create_symlink(directory / "zoneinfo" / zone, link);
    };

    // A window that resets in three hours: its time of day differs between the two zones.
    const long long now = testing::millisecondsNow();
    std::string document = testing::oneReportDocument(now, 40);
    const std::string resetsAt = platform::ISO8601DateFormatter{}.string(
        platform::Date{platform::Seconds{static_cast<double>(now) / 1000 + 3 * 3600}});
    document.insert(document.find(R"("usedPct")"), R"("resetsAt":")" + resetsAt + R"(",)");
    publish(document);

    // What the service must show in each zone, drawn once by a service started in it.
    std::map<std::string, std::string> expected;
    for (const char* zone : {"Asia/Tokyo", "America/New_York"}) {
        auto zoneEnvironment = environment();
        zoneEnvironment["TZ"] = zone;
        const auto output = directory / "expected" / zone;
        const auto once = testing::runProgram(
            ORU_WIDGET_EXECUTABLE,
            {"--once", "--family", "small", "--scheme", "light", "--output", output.string()},
            zoneEnvironment, "");
        ASSERT_EQ(once.exitStatus, 0) << once.standardError;
        expected[zone] = testing::readFile(output / "small-light.png");
    }
    ASSERT_NE(expected["Asia/Tokyo"], expected["America/New_York"]);

    pointAt("Asia/Tokyo");
    auto service =
        startService({"--family", "small", "--scheme", "light"}, {{"TZ", link.string()}});
    EXPECT_TRUE(testing::eventually(patience, [&] {
        return contents("small-light.png") == expected["Asia/Tokyo"];
    })) << service->standardError();

    // The laptop travels; the next redraw shows the new zone's times.
    pointAt("America/New_York");
    requestReload();
    EXPECT_TRUE(testing::eventually(patience, [&] {
        return contents("small-light.png") == expected["America/New_York"];
    })) << service->standardError();
    stop(*service);
}

TEST_F(WidgetService, OnceDrawsEveryPlacementAndEnds) {
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    const auto once = testing::runProgram(ORU_WIDGET_EXECUTABLE,
                                          {"--once", "--svg", "--scheme", "light", "--scheme",
                                           "dark", "--output", (directory / "pictures").string()},
                                          environment(), "");
    EXPECT_EQ(once.exitStatus, 0) << once.standardError;
    for (const char* name : {"small-light", "small-dark", "medium-light", "medium-dark"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(contents(std::string(name) + ".png").value_or("").substr(1, 3), "PNG");
        EXPECT_NE(contents(std::string(name) + ".svg").value_or("").find("oru://usage"),
                  std::string::npos);
        EXPECT_NE(once.standardOutput.find(picture(std::string(name) + ".png").string() + "\n"),
                  std::string::npos);
    }
    EXPECT_EQ(sockets(), 0U);
}

// A service that cannot open one of its outputs says why and prints nothing else: no path of
// a picture it will not draw.
// A windowed start beside a service that draws the same pictures without windows has no
// windows to ask for: it refuses, as any second service does.
TEST_F(WidgetService, AWindowedStartBesideAPictureServiceIsRefused) {
    auto pictures = startService({"--family", "small", "--scheme", "light"});
    ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << pictures->standardError();
    const auto second = testing::runProgram(
        ORU_WIDGET_EXECUTABLE, {"--window", "--output", (directory / "pictures").string()},
        environment(), "");
    EXPECT_EQ(second.exitStatus, EX_TEMPFAIL) << second.standardError;
    EXPECT_NE(second.standardError.find("already draws into"), std::string::npos)
        << second.standardError;
    stop(*pictures);
}

TEST_F(WidgetService, ThatCannotOpenAnOutputSaysWhyAndNothingElse) {
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string said;
    } cases[] = {
        {"an output that is no directory",
         {"--once", "--output", (directory / "file").string()},
         EX_CANTCREAT,
         (directory / "file").string()},
        // The environment has no display.
        {"windows without a display",
         {"--window", "--output", (directory / "pictures").string()},
         EX_UNAVAILABLE,
         "no display could be opened"},
    };
    testing::writeFile(directory / "file", "a file");
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const auto refused =
            testing::runProgram(ORU_WIDGET_EXECUTABLE, given.arguments, environment(), "");
        EXPECT_EQ(refused.exitStatus, given.status);
        EXPECT_NE(refused.standardError.find(given.said), std::string::npos)
            << refused.standardError;
        EXPECT_EQ(refused.standardOutput, "");
    }
}

// A countdown in the line is written again when its minute changes, and no sooner: the reset
// lies a few seconds past a whole number of minutes ahead.
TEST_F(WidgetService, ACountdownLineChangesAtTheMinute) {
    const long long now = testing::millisecondsNow();
    const auto resetAt =
        platform::Date{platform::Seconds{static_cast<double>(now + 243'000) / 1000.0}};
    publish(R"({"updatedAt":)" + std::to_string(now) +
            R"(,"hostCount":1,"reports":[{"id":"a","hostName":"studio","providerName":"Alpha",)"
            R"("status":"available","balances":[],"windows":[{"id":"5h","label":"5 hours",)"
            R"("usedPct":40,"resetsAt":")" +
            platform::ISO8601DateFormatter{}.string(resetAt) + R"("}]}]})");
    auto service = startText({"--text", "plain", "--reset", "countdown"});
    const std::string said =
        "\u2068Alpha\u2069 \u20686"
        "0%\u2069 \u00B7 Resets in ";
    std::vector<std::string> written = awaitLines(*service, 1);
    ASSERT_EQ(written.size(), 1U) << service->standardError();
    EXPECT_EQ(written[0], said + "\u20685 min\u2069");
    written = awaitLines(*service, 2);
    ASSERT_EQ(written.size(), 2U) << service->standardError();
    EXPECT_EQ(written[1], said + "\u20684 min\u2069");
    // The next minute is a minute away: nothing in between.
    std::this_thread::sleep_for(2s);
    EXPECT_EQ(lines(service->standardOutput()).size(), 2U) << service->standardOutput();
    stop(*service);
}

TEST_F(WidgetService, TextAloneWritesALineAtOnceAndAtEveryPublish) {
    auto service = startText({"--text", "waybar"});
    // With nothing published yet, the line says so.
    std::vector<std::string> written = awaitLines(*service, 1);
    ASSERT_EQ(written.size(), 1U) << service->standardError();
    EXPECT_TRUE(written[0].starts_with(R"({"text":")")) << written[0];
    EXPECT_NE(written[0].find(R"("alt":)"), std::string::npos) << written[0];
    // No pictures, so no picture directory and no picture paths; the reload socket still.
    EXPECT_FALSE(std::filesystem::exists(directory / "runtime" / "oru-quota-widget"));
    EXPECT_EQ(sockets(), 1U);

    for (int usedPct : {40, 75}) {
        SCOPED_TRACE(::testing::Message() << "publishing " << usedPct << "% used");
        publish(testing::oneReportDocument(testing::millisecondsNow(), usedPct));
        const std::vector<std::string> next = awaitLines(*service, written.size() + 1);
        ASSERT_EQ(next.size(), written.size() + 1) << "no new line";
        EXPECT_NE(next.back(), written.back());
        written = next;
    }
    stop(*service);
    EXPECT_EQ(lines(service->standardOutput()).size(), 3U);
}

// A bar starts its command per monitor and restarts it freely: a service that only writes
// lines maps no font, none of the libraries that draw, which a service that draws does, and
// not GIO, which only asking the desktop for its appearance needs.
TEST_F(WidgetService, ATextServiceMapsNoFontNoDrawingLibraryAndNoGio) {
    const auto mapped = [](pid_t pid) {
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        std::set<std::string> files;
        for (std::string line; std::getline(maps, line);) {
            const auto path = line.find('/');
            if (path != std::string::npos) files.insert(line.substr(path));
        }
        return files;
    };
    const auto drawingFiles = [](const std::set<std::string>& files) {
        std::vector<std::string> found;
        for (const std::string& file : files) {
            for (const char* part :
                 {"libpango", "libcairo", "libfontconfig", "libfreetype", "libharfbuzz", ".ttf",
                  ".otf", ".ttc", "oru-drawing", "libgio", "oru-session-bus"}) {
                if (file.find(part) != std::string::npos) found.push_back(file);
            }
        }
        return found;
    };
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    auto text = startText({"--text", "waybar"});
    ASSERT_EQ(awaitLines(*text, 1).size(), 1U) << text->standardError();
    EXPECT_EQ(drawingFiles(mapped(text->pid())), std::vector<std::string>{});
    stop(*text);

    auto pictures = startService({"--family", "small", "--scheme", "light"});
    ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << pictures->standardError();
    EXPECT_FALSE(drawingFiles(mapped(pictures->pid())).empty());
    stop(*pictures);
}

TEST_F(WidgetService, WritesNothingWhenAReloadChangesNothing) {
    const std::string first = testing::oneReportDocument(testing::millisecondsNow(), 40);
    publish(first);
    auto service = startText({"--text", "waybar"});
    ASSERT_EQ(awaitLines(*service, 1).size(), 1U) << service->standardError();

    // The same snapshot again, and a request of its own: the line would say the same.
    publish(first);
    requestReload();
    // Then another one: the next line is the other one's, so nothing came in between.
    publish(testing::oneReportDocument(testing::millisecondsNow(), 75));
    const std::string changed = firstLine("waybar");
    const std::vector<std::string> written = awaitLines(*service, 2);
    ASSERT_EQ(written.size(), 2U) << service->standardError();
    EXPECT_NE(written[1], written[0]);
    EXPECT_EQ(written[1] + "\n", changed);
    stop(*service);
    EXPECT_EQ(lines(service->standardOutput()).size(), 2U);
}

TEST_F(WidgetService, ReplacesNoPictureWhenAReloadChangesNothing) {
    const std::string first = testing::oneReportDocument(testing::millisecondsNow(), 40);
    publish(first);
    const std::vector<std::string> names{"small-light.png", "medium-light.png"};
    const auto lineFile = directory / "lines.txt";
    auto service = startService({"--family", "all", "--scheme", "light", "--text", "plain",
                                 "--text-output", lineFile.string()});
    ASSERT_TRUE(changed(current(names))) << service->standardError();
    ASSERT_TRUE(testing::eventually(patience, [&] {
        return lines(testing::readFile(lineFile)).size() == 1;
    })) << service->standardError();

    // Every replacement of a picture from here on.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, (directory / "pictures").c_str(), IN_MOVED_TO), 0);

    // The same snapshot again, with the bridge's request and one more of its own; and a
    // picture removed by somebody else, which stays away until what the widget shows changes.
    publish(first);
    requestReload();
    std::filesystem::remove(picture("small-light.png"));
    // Then another snapshot: each picture is replaced once, for it alone, and one line comes.
    const auto before = current(names);
    publish(testing::oneReportDocument(testing::millisecondsNow(), 75));
    EXPECT_TRUE(changed(before)) << service->standardError();
    EXPECT_TRUE(testing::eventually(
        patience, [&] { return lines(testing::readFile(lineFile)).size() == 2; }));

    std::map<std::string, int> replaced;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t length = 0; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) ++replaced[event->name];
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    EXPECT_EQ(replaced,
              (std::map<std::string, int>{{"medium-light.png", 1}, {"small-light.png", 1}}));
    stop(*service);
    EXPECT_EQ(lines(testing::readFile(lineFile)).size(), 2U);
}

TEST_F(WidgetService, WritesALineWhenTheDataTurnStaleWithoutAnyPublish) {
    // The data turn stale five minutes after they were updated: here three seconds from now.
    const long long startedAt = testing::millisecondsNow();
    publish(testing::oneReportDocument(startedAt - 297'000, 40));
    auto service = startText({"--text", "waybar"});
    const std::vector<std::string> fresh = awaitLines(*service, 1);
    ASSERT_EQ(fresh.size(), 1U) << service->standardError();
    ASSERT_LT(testing::millisecondsNow(), startedAt + 3'000)
        << "the machine was too slow to see the fresh entry first";

    const std::vector<std::string> written = awaitLines(*service, 2);
    ASSERT_EQ(written.size(), 2U) << "no line for the stale entry";
    EXPECT_GE(testing::millisecondsNow(), startedAt + 3'000);
    EXPECT_NE(written[1], written[0]);
    stop(*service);
}

// Its standard output is a pipe (a FIFO here) whose reader, the bar, reads the first line and
// goes away: the service ends at once, whether or not another line comes.
TEST_F(WidgetService, EndsCleanlyWhenNobodyReadsItsLinesAnyMore) {
    const struct {
        const char* name;
        bool publishAfter;
    } cases[] = {{"before any other line", false}, {"with a line after it", true}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const auto fifo = directory / "lines";
        std::filesystem::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const pid_t service =
            testing::spawnProgram(ORU_WIDGET_EXECUTABLE, {"--text", "waybar"}, environment(),
                                  std::filesystem::path("/dev/null"), fifo, directory / "errors");
        ASSERT_GT(service, 0);
        std::string read;
        EXPECT_TRUE(testing::eventually(patience, [&] {
            char buffer[4096];
            const ssize_t count = ::read(reader, buffer, sizeof buffer);
            if (count > 0) read.append(buffer, static_cast<std::size_t>(count));
            return read.find('\n') != std::string::npos;
        })) << testing::readFile(directory / "errors");
        ::close(reader);

        if (given.publishAfter) publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
        int status = -1;
        const bool ended = testing::eventually(
            patience, [&] { return ::waitpid(service, &status, WNOHANG) == service; });
        if (!ended) {
            ::kill(service, SIGKILL);
            ::waitpid(service, nullptr, 0);
        }
        ASSERT_TRUE(ended) << "the service outlives its bar";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(testing::readFile(directory / "errors"), "");
        EXPECT_EQ(sockets(), 0U) << "the service left its socket behind";
    }

    // Nor is a standard output that was never open an error.
    const auto closed = testing::runProgram(
        "/bin/sh",
        {"-c", R"(exec "$@" >&-)", "sh", ORU_WIDGET_EXECUTABLE, "--once", "--text", "plain"},
        environment(), "");
    EXPECT_EQ(closed.exitStatus, 0) << closed.standardError;
}

// A bar that stops reading holds nothing up: the pictures go on changing, a signal still ends
// the service, and once the bar reads again it finds whole lines, the newest last.
TEST_F(WidgetService, ABarThatStopsReadingHoldsNothingUp) {
    const auto fifo = directory / "lines";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // The smallest pipe there is, so that a few lines fill it.
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    testing::BackgroundProcess service(
        "/bin/sh",
        {"-c", R"(exec "$@" >"$0")", fifo.string(), ORU_WIDGET_EXECUTABLE, "--text", "waybar",
         "--family", "small", "--scheme", "light", "--output", (directory / "pictures").string()},
        environment());
    ASSERT_TRUE(changed({{"small-light.png", std::nullopt}})) << service.standardError();

    // Nobody reads while 30 snapshots, some 300 bytes of line each, come and are drawn.
    int used = 0;
    for (used = 1; used <= 30; ++used) {
        const auto before = current({"small-light.png"});
        publish(testing::oneReportDocument(testing::millisecondsNow(), used));
        ASSERT_TRUE(changed(before)) << "publish " << used << ": " << service.standardError();
    }
    const std::string newest = "\"percentage\":" + std::to_string(100 - (used - 1)) + ",";

    std::string read;
    EXPECT_TRUE(testing::eventually(patience, [&] {
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(reader, buffer, sizeof buffer)) > 0) {
            read.append(buffer, static_cast<std::size_t>(count));
        }
        const auto last = lines(read);
        return !last.empty() && last.back().find(newest) != std::string::npos;
    })) << "the newest line never came";
    for (const std::string& line : lines(read)) {
        EXPECT_TRUE(line.starts_with("{\"text\":") && line.ends_with("}")) << line;
    }
    EXPECT_TRUE(read.ends_with("\n"));
    stop(service);
    ::close(reader);
}

// A file of lines on a full disk never holds half a line: a line that cannot be written whole is
// taken back, and said on standard error. The disk fills at 1,024 bytes here.
TEST_F(WidgetService, AFileOfLinesNeverHoldsHalfALine) {
    const auto file = directory / "lines.txt";
    testing::BackgroundProcess service(
        "/usr/bin/prlimit",
        {"--fsize=1024", "/usr/bin/env", "--ignore-signal=XFSZ", ORU_WIDGET_EXECUTABLE, "--text",
         "waybar", "--text-output", file.string()},
        environment());
    ASSERT_TRUE(testing::eventually(patience, [&] {
        return std::filesystem::exists(file) && testing::readFile(file).ends_with("\n");
    })) << service.standardError();
    for (int used = 1; used <= 8; ++used) {
        publish(testing::oneReportDocument(testing::millisecondsNow(), used));
        const std::string said = "\"percentage\":" + std::to_string(100 - used) + ",";
        testing::eventually(patience, [&] {
            return testing::readFile(file).find(said) != std::string::npos ||
                   service.standardError().find("File too large") != std::string::npos;
        });
    }
    ASSERT_TRUE(testing::eventually(
        patience,
        [&] {
            return service.standardError().find("cannot write the text line") != std::string::npos;
        }))
        << "the disk never filled: " << testing::readFile(file).size() << " bytes";
    const std::string written = testing::readFile(file);
    EXPECT_TRUE(written.ends_with("\n")) << written;
    for (const std::string& line : lines(written)) {
        EXPECT_TRUE(line.starts_with("{\"text\":") && line.ends_with("}")) << line;
    }
    stop(service);
}

// The file of lines is not another user's link, nor a FIFO that would keep the service waiting
// for a reader: both are refused at once. The user's own link is followed.
TEST_F(WidgetService, TheFileOfLinesIsNoTrap) {
    const auto path = directory / "lines";
    const auto target = directory / "target";
    const struct {
        const char* name;
        bool needsRoot;
        std::function<void()> plant;
        int exitStatus;
        const char* said;  // on standard error
        std::size_t targetLines;
    } cases[] = {
        {"a FIFO nobody reads", false, [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         EX_CANTCREAT, "it is a FIFO that nobody reads", 0},
        {"another user's link", true,
         [&] {
             std::filesystem::create_symlink(target, path);
             ASSERT_EQ(::lchown(path.c_str(), 65534, 65534), 0);
         },
         EX_CANTCREAT, "it is another user's link", 0},
        {"the user's own link", false, [&] { std::filesystem::create_symlink(target, path); }, 0,
         "", 1},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        if (given.needsRoot && ::geteuid() != 0) continue;
        std::filesystem::remove(path);
        testing::writeFile(target, "");
        given.plant();
        testing::BackgroundProcess once(
            ORU_WIDGET_EXECUTABLE, {"--once", "--text", "plain", "--text-output", path.string()},
            environment());
        const auto finished = once.waitForExit(patience);
        ASSERT_TRUE(finished.has_value()) << "the service waits on the file of lines";
        EXPECT_EQ(finished->exitStatus, given.exitStatus) << finished->standardError;
        EXPECT_NE(finished->standardError.find(given.said), std::string::npos)
            << finished->standardError;
        EXPECT_EQ(lines(testing::readFile(target)).size(), given.targetLines);
    }
}

TEST_F(WidgetService, LinesOnceBesideThePicturesOrInAFile) {
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    const std::string line = firstLine("plain");
    ASSERT_FALSE(line.empty());
    EXPECT_FALSE(std::filesystem::exists(directory / "runtime" / "oru-quota-widget"))
        << "text alone made a picture directory";

    const auto earlier = directory / "earlier.txt";
    const auto missing = directory / "missing.txt";
    testing::writeFile(earlier, "an earlier line\n");
    const std::string pictures = (directory / "pictures").string();
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string output;  // standard output
        std::optional<std::filesystem::path> file;
        std::string fileContents;
        bool pictures;
    } cases[] = {
        {"pictures too: no paths among the lines",
         {"--text", "plain", "--family", "small", "--scheme", "light", "--output", pictures},
         line,
         std::nullopt,
         "",
         true},
        {"lines appended to a file: the paths on standard output",
         {"--text", "plain", "--text-output", earlier.string(), "--family", "small", "--scheme",
          "light", "--output", pictures},
         pictures + "/small-light.png\n",
         earlier,
         "an earlier line\n" + line,
         true},
        {"a file made for the lines",
         {"--text", "plain", "--text-output", missing.string()},
         "",
         missing,
         line,
         false},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        std::filesystem::remove_all(directory / "pictures");
        std::vector<std::string> arguments{"--once"};
        arguments.insert(arguments.end(), given.arguments.begin(), given.arguments.end());
        const auto once = testing::runProgram(ORU_WIDGET_EXECUTABLE, arguments, environment(), "");
        EXPECT_EQ(once.exitStatus, 0) << once.standardError;
        EXPECT_EQ(once.standardOutput, given.output);
        if (given.file) {
            EXPECT_EQ(testing::readFile(*given.file), given.fileContents);
        }
        EXPECT_EQ(std::filesystem::exists(picture("small-light.png")), given.pictures);
    }
    EXPECT_EQ(std::filesystem::status(missing).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    const auto unwritable = testing::runProgram(
        ORU_WIDGET_EXECUTABLE,
        {"--once", "--text", "plain", "--text-output", (directory / "no" / "such.txt").string()},
        environment(), "");
    EXPECT_EQ(unwritable.exitStatus, 73);
    EXPECT_NE(unwritable.standardError.find("such.txt"), std::string::npos)
        << unwritable.standardError;
}

// What a bar shows of each state of the shown report, through the real executable: the JSON
// line (markup escaped in the text and the tooltip, a percentage only with a share) and the
// plain line. The snapshots are dated now, so that only the stale one is stale.
// The lines of a service started now, for snapshots in each state, read back: each of the
// waybar line's fields, and the plain line.
TEST_F(WidgetService, SaysEachStateInOneLine) {
    const long long now = testing::millisecondsNow();
    auto snapshot = [](long long updatedAt, const std::string& rest) {
        return R"({"updatedAt":)" + std::to_string(updatedAt) + R"(,"hostCount":1,)" + rest + "}";
    };
    auto report = [](const std::string& name, const std::string& status, const std::string& windows,
                     const std::string& balances = "") {
        return R"({"id":"studio/)" + name + R"(","hostName":"studio","providerName":")" + name +
               R"(","status":")" + status + R"(","windows":[)" + windows + R"(],"balances":[)" +
               balances + "]}";
    };
    auto window = [](const std::string& label, int usedPct) {
        return R"({"id":"w","label":")" + label + R"(","usedPct":)" + std::to_string(usedPct) + "}";
    };
    // A value as the texts set it among the words.
    const auto i = [](const std::string& value) { return "\u2068" + value + "\u2069"; };
    const std::string dot = " \u00B7 ";
    struct Line {
        std::string text;
        std::vector<std::string> tooltip;
        std::string className;
        std::optional<int> percentage;
        std::string alt;
    };
    const struct {
        const char* name;
        std::optional<std::string> document;  // none: nothing published
        Line waybar;
        std::string plain;
    } cases[] = {
        {"nothing published",
         std::nullopt,
         {"No quota to show",
          {"Oru Quota", "No quota to show", "Open Oru to choose what to show."},
          "empty",
          std::nullopt,
          "empty"},
         "No quota to show"},
        {"a fresh share",
         snapshot(now,
                  R"("reports":[)" + report("Alpha", "available", window("5 hours", 40)) + "]"),
         {i("Alpha") + " " + i("60%"),
          {"Oru Quota", i("Alpha") + dot + i("studio"),
           "  " + i("60%") + " left (" + i("5 hours") + ")" + dot + "Waiting for reset",
           "Updated just now"},
          "normal",
          60,
          "normal"},
         i("Alpha") + " " + i("60%")},
        {"a low share",
         snapshot(now,
                  R"("reports":[)" + report("Alpha", "available", window("5 hours", 90)) + "]"),
         {i("Alpha") + " " + i("10%"),
          {"Oru Quota", i("Alpha") + dot + i("studio"),
           "  " + i("10%") + " left (" + i("5 hours") + ")" + dot + "Waiting for reset",
           "Updated just now"},
          "low",
          10,
          "low"},
         i("Alpha") + " " + i("10%")},
        {"stale data: the age says how stale",
         snapshot(now - 600'000,
                  R"("reports":[)" + report("Alpha", "available", window("5 hours", 40)) + "]"),
         {i("Alpha") + ": Data out of date",
          {"Oru Quota", i("Alpha") + dot + i("studio"), "  Data out of date",
           "Updated 10 min. ago"},
          "stale",
          std::nullopt,
          "stale"},
         i("Alpha") + ": Data out of date"},
        {"an unavailable report, pinned",
         snapshot(now,
                  R"("pinnedId":"studio/Alpha","reports":[)" + report("Alpha", "error", "") + "]"),
         {i("Alpha") + ": Unavailable",
          {"Oru Quota", i("Alpha") + dot + i("studio"), "  Unavailable", "Updated just now"},
          "unavailable",
          std::nullopt,
          "unavailable"},
         i("Alpha") + ": Unavailable"},
        {"no quota",
         snapshot(now, R"("reports":[)" + report("Alpha", "available", "") + "]"),
         {i("Alpha") + ": No quota",
          {"Oru Quota", i("Alpha") + dot + i("studio"), "  No quota", "Updated just now"},
          "empty",
          std::nullopt,
          "noquota"},
         i("Alpha") + ": No quota"},
        {"a balance only: label and amount on one line",
         snapshot(now, R"("reports":[)" +
                           report("Beta", "available", "",
                                  R"({"id":"credit","label":"Credit","remaining":12.5,)"
                                  R"("unit":"usd"})") +
                           "]"),
         {i("Beta") + " " + i("12.5 USD"),
          {"Oru Quota", i("Beta") + dot + i("studio"), "  " + i("Credit") + ": " + i("12.5 USD"),
           "Updated just now"},
          "normal",
          std::nullopt,
          "balance"},
         i("Beta") + " " + i("12.5 USD")},
        {"the least share of both binds; markup escaped",
         snapshot(now, R"("pinnedId":"studio/R&D <2>","reports":[)" +
                           report("Alpha", "available", window("5 hours", 40)) + "," +
                           report("R&D <2>", "available", window(R"(Week \"1\")", 25)) + "]"),
         {i("Alpha") + " " + i("60%"),
          {"Oru Quota", i("R&amp;D &lt;2&gt;") + dot + i("studio"),
           "  " + i("75%") + " left (" + i("Week &quot;1&quot;") + ")" + dot + "Waiting for reset",
           i("Alpha") + dot + i("studio"),
           "  " + i("60%") + " left (" + i("5 hours") + ")" + dot + "Waiting for reset",
           "Updated just now"},
          "normal",
          60,
          "normal"},
         i("Alpha") + " " + i("60%")},
        {"a direction control in a name turns no figure around",
         snapshot(now, R"("reports":[)" +
                           report(R"(Alpha\u202E)", "available", window("5 hours", 19)) + "]"),
         {i("Alpha\u202E") + " " + i("81%"),
          {"Oru Quota", i("Alpha\u202E") + dot + i("studio"),
           "  " + i("81%") + " left (" + i("5 hours") + ")" + dot + "Waiting for reset",
           "Updated just now"},
          "normal",
          81,
          "normal"},
         i("Alpha\u202E") + " " + i("81%")},
        // The percent sign is followed by the Arabic letter mark (U+061C).
        {"a right-to-left language",
         snapshot(now, R"("locale":"ar","reports":[)" +
                           report("ألفا", "available", window("٥ ساعات", 40)) + "]"),
         {i("ألفا") + " " + i("٦٠٪\u061C"),
          {"حصة Oru", i("ألفا") + dot + i("studio"),
           "  المتبقي " + i("٦٠٪\u061C") + " (" + i("٥ ساعات") + ")" + dot +
               "بانتظار إعادة التعيين",
           "تم التحديث الآن"},
          "normal",
          60,
          "normal"},
         i("ألفا") + " " + i("٦٠٪\u061C")},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        if (given.document) publish(*given.document);
        const std::string waybar = firstLine("waybar");
        ASSERT_TRUE(waybar.ends_with("\n")) << waybar;
        ASSERT_EQ(waybar.find('\n'), waybar.size() - 1) << waybar;
        const boost::json::object line = boost::json::parse(waybar).as_object();
        // Every value is set apart (see QuotaSummaryTests); here, what a reader sees.
        const auto seen = [](const boost::json::value& text) {
            return platform::withoutIsolates(text.as_string());
        };
        EXPECT_EQ(seen(line.at("text")), platform::withoutIsolates(given.waybar.text));
        std::string tooltip;
        for (const std::string& text : given.waybar.tooltip) {
            tooltip += (tooltip.empty() ? "" : "\n") + text;
        }
        EXPECT_EQ(seen(line.at("tooltip")), platform::withoutIsolates(tooltip));
        EXPECT_EQ(line.at("class"), boost::json::array{given.waybar.className.c_str()});
        if (given.waybar.percentage) {
            EXPECT_EQ(line.at("percentage"), *given.waybar.percentage);
        } else {
            EXPECT_FALSE(line.contains("percentage"));
        }
        EXPECT_EQ(line.at("alt").as_string(), given.waybar.alt);
        EXPECT_EQ(line.size(), given.waybar.percentage ? 5U : 4U);
        EXPECT_EQ(platform::withoutIsolates(firstLine("plain")),
                  platform::withoutIsolates(given.plain) + "\n");
    }
}

// A provider's name that is polybar's tags (one running a command on a click) or Pango markup
// reaches the bar as text.
TEST_F(WidgetService, PolybarAndI3blocksLinesShowAHostileNameAsText) {
    publish(R"({"updatedAt":)" + std::to_string(testing::millisecondsNow()) +
            R"(,"hostCount":1,"reports":[{"id":"a","hostName":"h","status":"available",)"
            R"("providerName":"%{F#ff0000}Red%{F-} %{A1:touch FILE:}<b>Click</b>%{A}",)"
            R"("balances":[],"windows":[{"id":"w","label":"w","usedPct":90}]}]})");
    const std::string joiner = "\u2060";
    EXPECT_EQ(firstLine("polybar"), "%{F#E9B47D}%" + joiner + "{F#ff0000}Red%" + joiner + "{F-} %" +
                                        joiner + "{A1:touch FILE:}<b>Click</b>%" + joiner +
                                        "{A} 10%" + joiner + "%{F-}\n");
    EXPECT_EQ(firstLine("i3blocks"),
              "<span foreground=\"#E9B47D\">\u2068%{F#ff0000}Red%{F-} %{A1:touch "
              "FILE:}&lt;b&gt;Click&lt;/b&gt;%{A}\u2069 \u206810%\u2069</span>\n");
}

TEST(WidgetServiceText, IsRefusedByAWidgetThatOffersNoTextForm) {
    const platform::SystemClock clock;
    const platform::ServedWidget widget{
        .kind = "Other",
        .displayNameKey = "widgetName",
        .families = {platform::WidgetFamily::systemSmall},
        .contentMargins = true,
        .textSummary = false,
        .timeline = [] { return platform::AnyTimeline{}; },
    };
    service::ServiceOptions options;
    options.outputs = {std::make_shared<service::TextLineKind>(
        service::TextLineOptions{.format = platform::TextFormat::plain})};
    options.once = true;
    const service::ServiceContext context{
        .program = "widget",
        .clock = clock,
        .environment = {},
        .reloadFolder = std::nullopt,
        .windowModuleLocations = {},
    };
    EXPECT_EQ(service::runWidgetService(widget, options, context), 64);
}

}  // namespace
}  // namespace oru
