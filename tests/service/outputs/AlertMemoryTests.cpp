/*
 * Checks how the alert memory decides which notifications are owed, and how it is written to bytes
 * and read back. The sequence tests feed gauge readings through takeIn one after another, passing
 * each returned memory into the next call, with the time given as an argument so that no clock is
 * involved. Clearing owed by hand stands for a delivery. The remaining tests cover the encode and
 * decode round trip, the dropping of gauges long unseen, and the inputs decoding must refuse.
 */
#include "service/outputs/AlertMemory.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru::service {
namespace {

using platform::AlertGauge;
using platform::Date;
using platform::GaugeKind;
using platform::Seconds;
using platform::WidgetAlerts;

const Date start{Seconds{1'767'225'600}};
constexpr double minute = 60;

// One publish of the sequence: the gauge's level, minutes after the start, and when its quota
// renews (minutes after the start), if it does.
struct Step {
    int level;
    double at;
    // Cases are written positionally, so a gauge without a renewal has to spell out std::nullopt
    // to reach owed behind it.
    std::optional<double> renewsAt = std::nullopt;
    bool owed;  // a notification is owed after this step
};

// Takes the steps in, delivering whatever is owed after each, as a running output would.
std::vector<bool> owedAfterEach(GaugeKind kind, const std::vector<Step>& steps,
                                bool announceRenewals, AlertMemory memory = {}) {
    std::vector<bool> owed;
    for (const Step& step : steps) {
        // Minutes become seconds here: a step at 10 happens 600 seconds after the start.
        const Date now = start + Seconds{step.at * minute};
        std::optional<Date> renewsAt;
        if (step.renewsAt) renewsAt = start + Seconds{*step.renewsAt * minute};
        // The result replaces the memory, so each step is judged against what the previous one
        // left behind.
        memory = takeIn(memory,
                        WidgetAlerts{.gauges = {AlertGauge{.key = "alpha\nweek",
                                                           .kind = kind,
                                                           .level = step.level,
                                                           .renewsAt = renewsAt}}},
                        now, announceRenewals);
        owed.push_back(memory.at("alpha\nweek").owed);
        // Left set, the flag would carry over into the next step, and a repeated level would look
        // owed a second time.
        memory.at("alpha\nweek").owed = false;  // delivered
    }
    return owed;
}

// Picks out the expected flags, so that a whole sequence is compared at once and a mismatch prints
// every step.
std::vector<bool> expected(const std::vector<Step>& steps) {
    std::vector<bool> owed;
    for (const Step& step : steps) owed.push_back(step.owed);
    return owed;
}

// What counts is the level before: after 2, a step to 1 is not told, but going from 1 back to 2
// is. A quota's reset shows as a later renewal: level 2 renewing at minute 300, then level 0 at
// minute 301 renewing at 600, is owed once if renewals are announced. Unannounced, it still takes
// effect, so level 1 at minute 400 is owed.
TEST(AlertMemory, AnnouncesEachCrossingOnce) {
    // Levels with thresholds {20, 5}: 0 above 20 %, 1 at or below 20 %, 2 at or below 5 %,
    // 3 used up.
    const struct {
        const char* name;
        GaugeKind kind;
        // Matters for quotas: the balance case stays silent with it on, and the data case speaks
        // with it off.
        bool renewals;
        std::vector<Step> steps;
    } cases[] = {
        {"falling through every threshold",
         GaugeKind::quota,
         false,
         {{0, 0, 300, false}, {1, 10, 300, true}, {2, 20, 300, true}, {3, 30, 300, true}}},
        {"the same level published again",
         GaugeKind::quota,
         false,
         {{1, 0, 300, true}, {1, 1, 300, false}, {1, 2, 300, false}}},
        {"straight to used up",
         GaugeKind::quota,
         false,
         {{0, 0, 300, false}, {3, 1, 300, true}, {3, 2, 300, false}}},
        {"a rise without reset, then the same crossing again",
         GaugeKind::quota,
         true,
         {{1, 0, 300, true}, {0, 10, 300, false}, {1, 20, 300, true}}},
        {"a reset, told when asked",
         GaugeKind::quota,
         true,
         {{2, 0, 300, true}, {0, 301, 600, true}, {0, 302, 600, false}}},
        {"a reset, silent when not asked",
         GaugeKind::quota,
         false,
         {{2, 0, 300, true}, {0, 301, 600, false}, {1, 400, 600, true}}},
        {"a shallower level after a deeper one",
         GaugeKind::quota,
         false,
         {{2, 0, 300, true}, {1, 10, 300, false}, {2, 20, 300, true}}},
        {"more credit is never told",
         GaugeKind::balance,
         true,
         {{1, 0, std::nullopt, true}, {0, 10, std::nullopt, false}}},
        {"data current again are always told",
         GaugeKind::data,
         false,
         {{0, 0, std::nullopt, false},
          {1, 35, std::nullopt, true},
          {1, 36, std::nullopt, false},
          {0, 40, std::nullopt, true}}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // The memory argument is left at its default, so no case sees gauges of the one before.
        EXPECT_EQ(owedAfterEach(given.kind, given.steps, given.renewals), expected(given.steps));
    }
}

TEST(AlertMemory, ANotificationStaysOwedUntilDelivered) {
    AlertMemory memory;
    const WidgetAlerts low{.gauges = {AlertGauge{.key = "a", .level = 1}}};
    memory = takeIn(memory, low, start, false);
    // Nothing is cleared between the two calls, so the flag from the first must outlive a second
    // reading at the same level, which on its own would announce nothing.
    memory = takeIn(memory, low, start + Seconds{60}, false);
    EXPECT_TRUE(memory.at("a").owed);
    // Back above before it could be told: nothing is owed any more.
    memory = takeIn(memory, WidgetAlerts{.gauges = {AlertGauge{.key = "a", .level = 0}}},
                    start + Seconds{120}, false);
    EXPECT_FALSE(memory.at("a").owed);
}

TEST(AlertMemory, SurvivesARestartThroughItsFile) {
    AlertMemory memory = takeIn(
        {},
        WidgetAlerts{.gauges = {AlertGauge{.key = "quota\nstudio/alpha\nweek",
                                           .level = 2,
                                           .renewsAt = start + Seconds{3600}},
                                AlertGauge{.key = "data", .kind = GaugeKind::data, .level = 0}}},
        start, false);
    // The quota gauge keeps owed set and this one has it cleared, so both values pass through the
    // encoding.
    memory.at("data").owed = false;
    // Above 2,147,483,647 but within 32 unsigned bits, so reading it back through a signed 32-bit
    // number would show.
    memory.at("data").notification = 4'000'000'000U;
    const auto decoded = decodeAlertMemory(encodeAlertMemory(memory));
    // Stops the test here on failure, since the next line dereferences the result.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, memory);

    // What was announced before the restart is not announced after it.
    memory.at("quota\nstudio/alpha\nweek").owed = false;
    // The same level 2 arrives a minute later, without a renewal time, and must compare equal to
    // the decoded level rather than count as a first sighting.
    const AlertMemory restarted =
        takeIn(*decodeAlertMemory(encodeAlertMemory(memory)),
               WidgetAlerts{.gauges = {AlertGauge{.key = "quota\nstudio/alpha\nweek", .level = 2}}},
               start + Seconds{60}, false);
    EXPECT_FALSE(restarted.at("quota\nstudio/alpha\nweek").owed);
}

TEST(AlertMemory, ForgetsGaugesNotSeenForThirtyDays) {
    const AlertMemory memory =
        takeIn({}, WidgetAlerts{.gauges = {AlertGauge{.key = "a", .level = 1}}}, start, false);
    // Both calls start from the same constant memory, last seen at the start, so the second does
    // not build on the first. Neither reading contains the gauge; 29 days keep it and 31 drop it,
    // while the exact limit is left untested.
    EXPECT_TRUE(takeIn(memory, {}, start + Seconds{29 * 86400.0}, false).contains("a"));
    EXPECT_FALSE(takeIn(memory, {}, start + Seconds{31 * 86400.0}, false).contains("a"));
}

TEST(AlertMemory, AFileThatIsNoMemoryIsRefused) {
    const std::string key(4097, 'k');
    // Ranges are probed just outside: level at -1 and 101, notification at -1 and at 4294967296,
    // one more than 32 unsigned bits hold. Others have a wrong type, such as owed as 1 instead of
    // true, or lack a field, such as seen.
    const std::vector<std::string> files = {
        std::string(""),
        std::string("not json"),
        std::string(R"([])"),
        std::string(R"({"version":2,"gauges":[]})"),
        std::string(R"({"version":1})"),
        std::string(R"({"version":1,"gauges":[1]})"),
        std::string(R"({"version":1,"gauges":[{"key":"a","level":-1,"owed":true,"seen":0}]})"),
        std::string(R"({"version":1,"gauges":[{"key":"a","level":101,"owed":true,"seen":0}]})"),
        std::string(R"({"version":1,"gauges":[{"key":"a","level":1,"owed":1,"seen":0}]})"),
        std::string(R"({"version":1,"gauges":[{"key":"a","level":1,"owed":true}]})"),
        std::string(
            R"({"version":1,"gauges":[{"key":"a","level":1,"owed":true,"seen":0,"notification":-1}]})"),
        std::string(
            R"({"version":1,"gauges":[{"key":"a","level":1,"owed":true,"seen":0,"notification":4294967296}]})"),
        std::string(
            R"({"version":1,"gauges":[{"key":"a","level":1,"owed":true,"seen":0,"renewsAt":"x"}]})"),
        std::string(R"({"version":1,"gauges":[{"key":")") + key +
            R"(","level":1,"owed":true,"seen":0}]})",
    };
    for (const std::string& bytes : files) {
        // Cut short because one of the inputs carries a key of 4097 characters.
        SCOPED_TRACE(bytes.substr(0, 80));
        EXPECT_FALSE(decodeAlertMemory(bytes).has_value());
    }
    // The counterpart to the refusals: an empty list of gauges is valid and gives an empty memory,
    // not a missing one.
    EXPECT_EQ(decodeAlertMemory(R"({"version":1,"gauges":[]})"), AlertMemory{});
}

}  // namespace
}  // namespace oru::service
