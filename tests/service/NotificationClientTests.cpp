/*
 * Runs the notification client against a fake server on a private bus. A send returns before its
 * result is known; the result reaches the callback only while the main context runs, so each test
 * sends and then turns that context until the callback has fired. The server's record then shows
 * how the text, actions and urgency were adapted to the capabilities it announced.
 */
#include "service/bus/NotificationClient.hpp"

#include "support/FakeNotificationServer.hpp"
#include "support/FakePortal.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace oru::service {
namespace {

using namespace std::chrono_literals;

// The application name also serves as the label of the default action expected below.
const NotificationSender sender{
    .appName = "Oru Quota", .icon = "app.oru.quota.widget", .desktopEntry = "app.oru.quota.widget"};

// Runs the thread's default main context until `done` or 20 seconds.
template <class Condition>
bool runUntil(Condition done) {
    // The steady clock keeps the limit right even if the system time is changed during a run.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // FALSE makes the iteration return at once when nothing is ready, so the deadline is still
        // looked at.
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(1ms);
    }
    // Asked once more, so a condition met by the last iteration counts even if the time has run
    // out.
    return done();
}

// What a server that reads markup in bodies, and one that does not, are handed for a text
// full of markup's characters; a summary is never markup.
TEST(NotificationClient, EscapesTheBodyForAServerThatReadsMarkup) {
    // Actions are a flat list of key and label pairs. A server that does not announce them gets an
    // empty list, though the notification has a URL.
    const struct {
        std::vector<std::string> capabilities;
        std::string body;
        std::vector<std::string> actions;
    } cases[] = {
        {{"body", "body-markup", "actions"},
         "&lt;b&gt;Alpha&lt;/b&gt; &amp; &apos;Beta&apos;\nResets",
         {"default", "Oru Quota"}},
        {{"body"}, "<b>Alpha</b> & 'Beta'\nResets", {}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.body);
        // Declared before the server and the client, so the bus is destroyed after both.
        const oru::testing::PrivateBus bus;
        oru::testing::FakeNotificationServer server(bus.address(), given.capabilities);
        auto client = NotificationClient::connect(sender, bus.address());
        ASSERT_TRUE(client.has_value()) << client.error();
        // The outer optional tells whether the callback has run, the inner one whether it was
        // given an id.
        std::optional<std::optional<std::uint32_t>> answered;
        (*client)->send(DesktopNotification{.summary = "<b>Alpha</b>: 5% left",
                                            .body = "<b>Alpha</b> & 'Beta'\nResets",
                                            .critical = true,
                                            .url = "oru://usage"},
                        [&](std::optional<std::uint32_t> id) { answered = id; });
        ASSERT_TRUE(runUntil([&] { return answered.has_value(); }));
        ASSERT_TRUE(answered->has_value());
        const auto received = server.received();
        ASSERT_EQ(received.size(), 1U);
        EXPECT_EQ(received[0].id, **answered);
        EXPECT_EQ(received[0].summary, "<b>Alpha</b>: 5% left");
        EXPECT_EQ(received[0].body, given.body);
        EXPECT_EQ(received[0].actions, given.actions);
        // The notification specification's number for critical.
        EXPECT_EQ(received[0].urgency, 2);
    }
}

// A send without a server still answers, with no id, so a caller waiting for the callback is not
// left hanging.
TEST(NotificationClient, NoServerTakesNothingAndAServerThatComesIsSaid) {
    const oru::testing::PrivateBus bus;
    auto client = NotificationClient::connect(sender, bus.address());
    ASSERT_TRUE(client.has_value()) << client.error();
    int appeared = 0;
    (*client)->observeServer([&] { ++appeared; });
    std::optional<std::optional<std::uint32_t>> answered;
    (*client)->send(DesktopNotification{.summary = "a"},
                    [&](std::optional<std::uint32_t> id) { answered = id; });
    ASSERT_TRUE(runUntil([&] { return answered.has_value(); }));
    EXPECT_EQ(*answered, std::nullopt);

    // Started only after the observer is registered, so its arrival on the bus is what the
    // observer must report.
    oru::testing::FakeNotificationServer server(bus.address(), {});
    EXPECT_TRUE(runUntil([&] { return appeared == 1; }));
}

TEST(NotificationClient, NoBusIsAFailureToConnect) {
    // Unlike a missing server, a missing bus makes connect itself fail, and there is no client to
    // send with.
    EXPECT_FALSE(NotificationClient::connect(sender, "unix:path=/nonexistent").has_value());
}

}  // namespace
}  // namespace oru::service
