// The widget service's notifications, run for real beside the real bridge and a notification
// server of the test's own on a private session bus: what is announced as published shares
// cross the thresholds, once per crossing across publishes and restarts, data that stay out of
// date, and a server that comes late.

#include "platform/foundation/ISO8601DateFormatter.hpp"

#include "support/Documents.hpp"
#include "support/FakeNotificationServer.hpp"
#include "support/FakePortal.hpp"
#include "support/Process.hpp"
#include "support/TextForms.hpp"
#include "support/WidgetServiceFixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace oru {
namespace {

using namespace std::chrono_literals;
using testing::isolated;
using testing::patience;
using testing::ReceivedNotification;

std::string isoMoment(long long milliseconds) {
    return platform::ISO8601DateFormatter{}.string(
        platform::Date{platform::Seconds{static_cast<double>(milliseconds) / 1000.0}});
}

// Alpha's week with `remaining` percent left, renewed `renewsIn` milliseconds from now, and
// Beta's credit of `credit` USD (which changes the bar's tooltip, so that each publish writes a
// line the test can wait for); published `age` milliseconds ago.
std::string accounts(double remaining, double credit, long long renewsIn = 2 * 3600 * 1000,
                     long long age = 0) {
    const long long now = testing::millisecondsNow();
    return R"({"updatedAt":)" + std::to_string(now - age) +
           R"(,"hostCount":1,"locale":"en","reports":[{"id":"studio/alpha","hostName":"studio",)"
           R"("providerName":"Alpha","plan":"Pro","status":"available","balances":[],)"
           R"("windows":[{"id":"week","label":"Week","remainingPct":)" +
           std::to_string(remaining) + R"(,"resetsAt":")" + isoMoment(now + renewsIn) +
           R"("}]},{"id":"studio/beta","hostName":"studio","providerName":"Beta",)"
           R"("status":"available","windows":[],"balances":[{"id":"credit","label":"Credit",)"
           R"("remaining":)" +
           std::to_string(credit) + R"(,"unit":"usd"}]}]})";
}

class WidgetNotifications : public testing::WidgetServiceFixture {
protected:
    // The service with notifications and a bar's line, on the private bus at `bus`.
    std::unique_ptr<testing::BackgroundProcess> startNotifying(
        const std::string& bus, std::vector<std::string> arguments = {}) {
        arguments.insert(arguments.begin(), {"--notify", "--text", "waybar"});
        auto notifying = environment();
        notifying["DBUS_SESSION_BUS_ADDRESS"] = bus;
        notifying["XDG_STATE_HOME"] = (directory / "state").string();
        return std::make_unique<testing::BackgroundProcess>(ORU_WIDGET_EXECUTABLE, arguments,
                                                            notifying);
    }

    // Publishes `document` and waits for the service's line about it, then for any
    // notification it sends about it to arrive.
    void publishAndAwait(testing::BackgroundProcess& service, const std::string& document) {
        const std::size_t before = lines(service.standardOutput()).size();
        publish(document);
        ASSERT_GT(awaitLines(service, before + 1).size(), before) << service.standardError();
        std::this_thread::sleep_for(300ms);
    }
};

TEST_F(WidgetNotifications, EachCrossingIsAnnouncedOnce) {
    const testing::PrivateBus bus;
    testing::FakeNotificationServer server(bus.address(), {"actions", "body"});
    const std::string alpha = isolated("Alpha");
    const std::string week = isolated("Week");

    const struct {
        const char* name;
        double remaining;
        bool restartBefore;
        long long renewsIn;
        std::optional<std::string> summary;  // the notification it brings, if any
        int urgency;
    } steps[] = {
        {"above every threshold", 50, false, 2 * 3600 * 1000, std::nullopt, 0},
        {"falls to 20 %", 15, false, 2 * 3600 * 1000,
         alpha + ": " + isolated("15%") + " left (" + week + ")", 1},
        {"the same again", 15, false, 2 * 3600 * 1000, std::nullopt, 0},
        {"rises without reset", 25, false, 2 * 3600 * 1000, std::nullopt, 0},
        {"falls to 20 % again", 19, false, 2 * 3600 * 1000,
         alpha + ": " + isolated("19%") + " left (" + week + ")", 1},
        {"falls to 5 %", 3, false, 2 * 3600 * 1000,
         alpha + ": " + isolated("3%") + " left (" + week + ")", 1},
        {"the same after a restart", 3, true, 2 * 3600 * 1000, std::nullopt, 0},
        // Renewed a few seconds on: long enough for a slow (sanitized) service to see it used
        // up first.
        {"used up, renewed soon", 0, false, 5000, alpha + ": " + week + " used up", 2},
        {"renewed", 100, false, 5 * 3600 * 1000, alpha + ": " + week + " renewed", 1},
    };
    auto service = startNotifying(bus.address(), {"--notify-reset"});
    ASSERT_EQ(awaitLines(*service, 1).size(), 1U) << service->standardError();
    std::vector<ReceivedNotification> expectedSoFar;
    double credit = 10;
    std::chrono::system_clock::time_point renewed;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.restartBefore) {
            stop(*service);
            service = startNotifying(bus.address(), {"--notify-reset"});
            ASSERT_EQ(awaitLines(*service, 1).size(), 1U) << service->standardError();
        }
        // The renewal of the step before has passed.
        if (std::string_view(step.name) == "renewed") {
            std::this_thread::sleep_until(renewed + 200ms);
        }
        renewed = std::chrono::system_clock::now() + std::chrono::milliseconds(step.renewsIn);
        publishAndAwait(*service, accounts(step.remaining, credit += 1, step.renewsIn));
        const auto received = server.received();
        if (!step.summary) {
            EXPECT_EQ(received.size(), expectedSoFar.size());
            continue;
        }
        ASSERT_EQ(received.size(), expectedSoFar.size() + 1);
        const ReceivedNotification& sent = received.back();
        EXPECT_EQ(sent.summary, *step.summary);
        EXPECT_EQ(sent.urgency, step.urgency);
        EXPECT_EQ(sent.appName, "Oru Quota");
        EXPECT_EQ(sent.appIcon, "app.oru.quota.widget");
        EXPECT_EQ(sent.desktopEntry, "app.oru.quota.widget");
        EXPECT_EQ(sent.actions, (std::vector<std::string>{"default", "Oru Quota"}));
        EXPECT_TRUE(sent.body.starts_with(alpha + " \u00B7 " + isolated("Pro") + " \u00B7 " +
                                          isolated("studio") + "\n"))
            << sent.body;
        // A newer notification of the same window takes the older one's place, across a
        // restart too.
        EXPECT_EQ(sent.replacesId, expectedSoFar.empty() ? 0U : expectedSoFar.back().id);
        expectedSoFar.push_back(sent);
    }
    stop(*service);
}

TEST_F(WidgetNotifications, DataLongOutOfDateAreAnnouncedAndSoIsTheirReturn) {
    const testing::PrivateBus bus;
    testing::FakeNotificationServer server(bus.address(), {"body"});
    // Out of date five minutes after publication, announced 30 minutes after that: first 2
    // seconds short of it (29 minutes and 58 seconds), which the service wakes for.
    constexpr long long announcedAfter = 35 * 60 * 1000;
    auto service = startNotifying(bus.address());
    ASSERT_EQ(awaitLines(*service, 1).size(), 1U) << service->standardError();
    publishAndAwait(*service, accounts(50, 10, 2 * 3600 * 1000, announcedAfter - 2000));
    EXPECT_EQ(server.received().size(), 0U);
    ASSERT_TRUE(testing::eventually(patience, [&] { return server.received().size() == 1; }))
        << service->standardError();
    EXPECT_EQ(server.received().back().summary, "Data out of date");
    EXPECT_EQ(server.received().back().body, "Updated \u206830 min. ago\u2069");

    publishAndAwait(*service, accounts(50, 11));
    ASSERT_EQ(server.received().size(), 2U);
    EXPECT_EQ(server.received().back().summary, "Quota data up to date again");
    EXPECT_EQ(server.received().back().body, "Updated just now");

    // Out of date for 31 minutes at once: announced as soon as published.
    publishAndAwait(*service, accounts(50, 12, 2 * 3600 * 1000, announcedAfter + 60'000));
    ASSERT_EQ(server.received().size(), 3U);
    EXPECT_EQ(server.received().back().summary, "Data out of date");
    stop(*service);
}

TEST_F(WidgetNotifications, WhatIsOwedWaitsForAServer) {
    const testing::PrivateBus bus;  // no server on it yet
    auto service = startNotifying(bus.address());
    ASSERT_EQ(awaitLines(*service, 1).size(), 1U) << service->standardError();
    publishAndAwait(*service, accounts(10, 10));
    ASSERT_TRUE(testing::eventually(patience, [&] {
        return service->standardError().find("no notification server") != std::string::npos;
    })) << service->standardError();

    testing::FakeNotificationServer server(bus.address(), {});
    ASSERT_TRUE(testing::eventually(patience, [&] { return server.received().size() == 1; }))
        << service->standardError();
    const ReceivedNotification sent = server.received().front();
    EXPECT_EQ(sent.summary,
              isolated("Alpha") + ": " + isolated("10%") + " left (" + isolated("Week") + ")");
    EXPECT_EQ(sent.actions, std::vector<std::string>{});  // the server offers none
    // Said once, however long no server came.
    const std::string said = service->standardError();
    const std::string problem = "no notification server";
    EXPECT_EQ(said.find(problem), said.rfind(problem)) << said;
    stop(*service);
}

// A service that shows one entry and ends delivers what it owes first, and remembers it: the
// next one tells nothing new.
TEST_F(WidgetNotifications, AServiceThatEndsAtOnceStillNotifiesOnce) {
    const testing::PrivateBus bus;
    testing::FakeNotificationServer server(bus.address(), {"body"});
    publish(accounts(10, 10));
    auto notifying = environment();
    notifying["DBUS_SESSION_BUS_ADDRESS"] = bus.address();
    notifying["XDG_STATE_HOME"] = (directory / "state").string();
    for (const std::size_t told : {1U, 1U}) {
        const auto ran =
            testing::runProgram(ORU_WIDGET_EXECUTABLE, {"--notify", "--once"}, notifying, "");
        EXPECT_EQ(ran.exitStatus, 0) << ran.standardError;
        EXPECT_EQ(server.received().size(), told);
    }
}

}  // namespace
}  // namespace oru
