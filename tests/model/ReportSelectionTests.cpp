/*
 * Checks which reports a snapshot shows and in what order, when a report expires, and which
 * message takes the place of an empty selection. selectedReports() puts the pinned report first
 * and the available ones after it; expiry() and emptyMessage() both work from the publication time
 * and a span of 300 seconds. Times inside a snapshot are in milliseconds, while Date and
 * newYear2026 count seconds, so the expected values here divide by 1000 where they start from a
 * snapshot's time.
 */
#include "model/Freshness.hpp"
#include "model/QuotaSnapshot.hpp"
#include "model/SnapshotDecoder.hpp"

#include "support/WorkedExample.hpp"

#include <gtest/gtest.h>

namespace oru {
namespace {

using platform::Date;
using platform::Seconds;
using testing::newYear2026;

// The members not named here keep their defaults; the expiry test relies on observedAt being
// absent.
QuotaReport report(std::string id, std::string status, std::string hostName = "h") {
    return QuotaReport{
        .id = std::move(id), .hostName = std::move(hostName), .status = std::move(status)};
}

// Each selected report as "id@host", so that reports sharing an id can be told apart.
std::vector<std::string> shown(const QuotaSnapshot& snapshot) {
    std::vector<std::string> names;
    for (const QuotaReport& selected : snapshot.selectedReports()) {
        names.push_back(selected.id + "@" + selected.hostName);
    }
    return names;
}

TEST(ReportSelection, PinnedReportFirstThenTheAvailableOnes) {
    // The two spellings differ byte for byte but are the same text under Unicode's canonical
    // equivalence, so a plain string comparison would miss the pinned report.
    const std::string composed = "caf\xC3\xA9";     // é as one character
    const std::string decomposed = "cafe\xCC\x81";  // e followed by a combining acute accent
    // A pin that matches nothing empties the selection, even with available reports at hand. Where
    // two reports share the pinned id, the first is shown and the later one dropped although it is
    // available: "a@one" stays, "a@two" goes. An empty string is a pin like another and differs
    // from having no pin.
    const struct {
        const char* name;
        std::optional<std::string> pinnedId;
        std::vector<QuotaReport> reports;
        std::vector<std::string> expected;
    } cases[] = {
        {"no pin: available reports in order",
         std::nullopt,
         {report("a", "available"), report("b", "error"), report("c", "available")},
         {"a@h", "c@h"}},
        {"no pin, nothing available", std::nullopt, {report("a", "error"), report("b", "")}, {}},
        {"status differing in case is not available",
         std::nullopt,
         {report("a", "Available"), report("b", "available ")},
         {}},
        {"pinned report shown whatever its status",
         "b",
         {report("a", "available"), report("b", "error"), report("c", "available")},
         {"b@h", "a@h", "c@h"}},
        {"pin naming no report shows nothing",
         "x",
         {report("a", "available"), report("b", "available")},
         {}},
        {"first report with the pinned id only",
         "a",
         {report("b", "available"), report("a", "error", "one"), report("a", "available", "two")},
         {"a@one", "b@h"}},
        {"pin differing in case matches nothing", "A", {report("a", "available")}, {}},
        {"pin and id compare under canonical equivalence",
         composed,
         {report("z", "available"), report(decomposed, "error")},
         {decomposed + "@h", "z@h"}},
        {"an empty pin matches an empty id", "", {report("", "error")}, {"@h"}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const QuotaSnapshot snapshot{.pinnedId = given.pinnedId, .reports = given.reports};
        EXPECT_EQ(shown(snapshot), given.expected);
    }
}

TEST(ReportSelection, ALimitKeepsTheFirstSelected) {
    const std::vector<QuotaReport> reports{report("a", "available"), report("b", "error"),
                                           report("c", "available"), report("d", "available")};
    const QuotaSnapshot unpinned{.reports = reports};
    const QuotaSnapshot pinned{.pinnedId = "b", .reports = reports};
    // The pinned report counts towards the limit, so a limit of 1 leaves "b" alone, despite its
    // error status. Zero selects nothing, and a limit above the number of candidates returns them
    // all.
    const struct {
        const QuotaSnapshot& snapshot;
        std::size_t limit;
        std::vector<std::string> expected;
    } cases[] = {
        {unpinned, 0, {}},
        {unpinned, 1, {"a@h"}},
        {unpinned, 2, {"a@h", "c@h"}},
        {unpinned, 9, {"a@h", "c@h", "d@h"}},
        {pinned, 1, {"b@h"}},
        {pinned, 2, {"b@h", "a@h"}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << "limit " << given.limit);
        // Gathered here and not with shown(), which asks for the selection without a limit.
        std::vector<std::string> names;
        for (const QuotaReport& selected : given.snapshot.selectedReports(given.limit)) {
            names.push_back(selected.id + "@" + selected.hostName);
        }
        EXPECT_EQ(names, given.expected);
    }
}

TEST(ReportSelection, ExpiryIsThreeHundredSecondsAfterTheEarlierOfPublicationAndObservation) {
    const double published = 1'767'225'600'000;
    const QuotaSnapshot snapshot{.updatedAt = published};
    // Observed 60,000 ms before publication, a report expires at 300 - 60 = 240 seconds past the
    // new year. An observation after publication does not prolong its life. The half-millisecond
    // case divides before it adds, since the comparison is exact and another order of operations
    // could round differently.
    const struct {
        const char* name;
        std::optional<double> observedAt;
        double expected;
    } cases[] = {
        {"observed before publication", published - 60'000, newYear2026 + 240},
        {"observed after publication", published + 60'000, newYear2026 + 300},
        {"observed at publication", published, newYear2026 + 300},
        {"never observed", std::nullopt, newYear2026 + 300},
        {"observed a fraction of a millisecond earlier", published - 0.5,
         (published - 0.5) / 1000 + 300},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        QuotaReport observed = report("r", "available");
        observed.observedAt = given.observedAt;
        EXPECT_EQ(snapshot.expiry(observed), Date{Seconds{given.expected}});
    }
    // The same moment, to the last bit, as the snapshot's own staleness moment.
    EXPECT_EQ(snapshot.expiry(report("r", "available")), staleFrom(snapshot.updatedAt));
}

TEST(ReportSelection, EmptyMessageByPinAgeAndNotice) {
    const double published = 1'767'225'600'000;
    // One millisecond short of the limit, while the next moment lies exactly on it and already
    // counts as stale.
    const Date fresh{Seconds{newYear2026 + 299.999}};
    const Date stale{Seconds{newYear2026 + 300}};
    // The questions come in a fixed order. Without a pin the answer is "openQuota", whatever the
    // age or notice. With a pin, a stale snapshot beats the notice, the notice beats
    // "unavailable", and an empty notice still counts as one. A publication time of zero or below
    // does not go stale, even at 4e9 seconds.
    const struct {
        const char* name;
        double updatedAt;
        std::optional<std::string> pinnedId;
        std::optional<std::string> pinNotice;
        Date at;
        std::string expected;
    } cases[] = {
        {"no pin", published, std::nullopt, "notice", fresh, "openQuota"},
        {"no pin, stale", published, std::nullopt, std::nullopt, stale, "openQuota"},
        {"pin, exactly 300000 ms old", published, "p", "notice", stale, "stale"},
        {"pin, one millisecond younger, with notice", published, "p", "notice", fresh, "notice"},
        {"pin, one millisecond younger, no notice", published, "p", std::nullopt, fresh,
         "unavailable"},
        {"pin, never published, far later", 0, "p", "100% gone", Date{Seconds{4e9}}, "100% gone"},
        {"pin, negative publication", -5, "p", std::nullopt, Date{Seconds{4e9}}, "unavailable"},
        {"empty notice returned as it is", published, "p", "", fresh, ""},
        // Where the age in milliseconds rounds below 300000 at the staleness moment.
        {"pin, at the staleness moment of an awkward publication", 2198142970615, "p", std::nullopt,
         staleFrom(2198142970615), "stale"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const QuotaSnapshot snapshot{
            .updatedAt = given.updatedAt, .pinnedId = given.pinnedId, .pinNotice = given.pinNotice};
        EXPECT_EQ(snapshot.emptyMessage(given.at), given.expected);
    }
    // The empty snapshot has no pin, so its age does not matter.
    for (double at : {0.0, newYear2026, 4e9}) {
        SCOPED_TRACE(::testing::Message() << "at " << at);
        EXPECT_EQ(QuotaSnapshot::empty().emptyMessage(Date{Seconds{at}}), "openQuota");
    }
}

TEST(ReportSelection, WorkedExample) {
    auto decoded = decodeSnapshot(testing::workedExample);
    ASSERT_TRUE(decoded.has_value());
    QuotaSnapshot snapshot = *decoded;

    // The pin moves "studio/beta" ahead of "studio/alpha"; the laptop's report has the status
    // "error" and is left out.
    EXPECT_EQ(shown(snapshot),
              (std::vector<std::string>{"studio/beta@studio", "studio/alpha@studio"}));
    // This report was observed 60 seconds before publication. The next one carries no observation
    // time and so gets the full 300 seconds from publication.
    EXPECT_EQ(snapshot.expiry(snapshot.reports[0]), Date{Seconds{newYear2026 + 240}});
    EXPECT_EQ(snapshot.expiry(snapshot.reports[1]), Date{Seconds{newYear2026 + 300}});

    // Works on a copy, since the unchanged snapshot is needed again below. With an unknown pin
    // nothing is selected, although two reports are available, and the message then turns on age
    // alone, as the example has no notice.
    QuotaSnapshot unknownPin = snapshot;
    unknownPin.pinnedId = "nobody";
    EXPECT_TRUE(unknownPin.selectedReports().empty());
    EXPECT_EQ(unknownPin.emptyMessage(Date{Seconds{newYear2026 + 60}}), "unavailable");
    EXPECT_EQ(unknownPin.emptyMessage(Date{Seconds{newYear2026 + 300}}), "stale");

    // Without the pin the two available reports fall back into the document's order.
    QuotaSnapshot noPin = snapshot;
    noPin.pinnedId.reset();
    EXPECT_EQ(shown(noPin),
              (std::vector<std::string>{"studio/alpha@studio", "studio/beta@studio"}));
}

}  // namespace
}  // namespace oru
