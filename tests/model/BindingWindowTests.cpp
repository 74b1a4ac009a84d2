/*
 * Checks which window bindingWindow picks from a list of reports at a fixed moment. The helpers
 * share() and report() build windows and reports that count by default, so each case spells out
 * just the property that should change the choice. The table then pairs the reports with the
 * expected pick, or with nullopt where no window qualifies.
 */
#include "model/BindingWindow.hpp"

#include "model/QuotaSnapshot.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace oru {
namespace {

using platform::Date;
using platform::Seconds;

constexpr double published = 1767225600000;  // 2026-01-01T00:00:00Z, in milliseconds
// Given in seconds, while published is in milliseconds: 1767225660 is 1767225600 plus 60.
const Date now{Seconds{1767225660}};         // a minute later

// The default reset lies five hours after publication, well past now, so a window drops out on
// that ground only when a case passes an earlier time.
QuotaWindow share(std::optional<double> remaining, std::string resetsAt = "2026-01-01T05:00:00Z") {
    return QuotaWindow{.id = "w", .label = "w", .remainingPct = remaining, .resetsAt = resetsAt};
}

QuotaReport report(std::vector<QuotaWindow> windows, std::string status = "available",
                   std::optional<double> observedAt = std::nullopt) {
    return QuotaReport{.id = "r",
                       .hostName = "h",
                       .providerName = "P",
                       .status = std::move(status),
                       .windows = std::move(windows),
                       .observedAt = observedAt};
}

// Expected values read as report index, window index and share, both indexes from zero: {1, 0, 40}
// is the first window of the second report. The window resetting at 00:01:00Z does so exactly at
// now, so its 1 is passed over and 70 binds. The stale report was observed 600000 ms, ten minutes,
// before publication.
TEST(BindingWindow, IsTheWindowWithTheLeastShareLeftOfTheReportsThatShowWindows) {
    const struct {
        const char* name;
        std::vector<QuotaReport> reports;
        std::optional<BindingWindow> expected;
    } cases[] = {
        {"a later window of the first report",
         {report({share(90), share(3)}), report({share(40)})},
         BindingWindow{0, 1, 3}},
        {"a window of the second report",
         {report({share(90), share(50)}), report({share(40)})},
         BindingWindow{1, 0, 40}},
        {"of equal shares the first",
         {report({share(40)}), report({share(40), share(40)})},
         BindingWindow{0, 0, 40}},
        {"an empty window binds", {report({share(0), share(10)})}, BindingWindow{0, 0, 0}},
        {"a window without a figure takes no part",
         {report({share(std::nullopt), share(70)})},
         BindingWindow{0, 1, 70}},
        {"nor one at its reset",
         {report({share(1, "2026-01-01T00:01:00Z"), share(70)})},
         BindingWindow{0, 1, 70}},
        {"nor an unavailable report",
         {report({share(1)}, "error"), report({share(70)})},
         BindingWindow{1, 0, 70}},
        {"nor a stale one",
         {report({share(1)}, "available", published - 600000), report({share(70)})},
         BindingWindow{1, 0, 70}},
        {"no window anywhere", {report({}), report({share(std::nullopt)})}, std::nullopt},
        {"no report", {}, std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const QuotaSnapshot snapshot{
            .updatedAt = published, .reports = given.reports, .hostCount = 1};
        // Comparing optionals also covers the empty cases: nullopt equals only nullopt, so a pick
        // where none is expected fails.
        EXPECT_EQ(bindingWindow(snapshot, given.reports, now), given.expected);
    }
}

}  // namespace
}  // namespace oru
