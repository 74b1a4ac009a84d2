/*
 * Drives the quota summary from hand-built snapshots and compares what a bar or a panel's menu
 * would show: the short text with its class, percentage and alt, the menu items, the detail lines
 * and the next refresh time. The builders at the top make reports, windows and snapshots around
 * one fixed publication time. The tests of body wrap a snapshot in an entry, pair it with a
 * request for the same moment and pass an English UTC environment. The last two tests tie the
 * summary to the widget's configuration and to the figure's own rounding.
 */
#include "widget/views/QuotaSummary.hpp"

#include "widget/OruQuotaWidget.hpp"
#include "widget/views/QuotaColumn.hpp"

#include "support/TextForms.hpp"

#include <gtest/gtest.h>

#include <iomanip>
#include <string>
#include <vector>

namespace oru {

namespace platform {
// GoogleTest finds this by argument-dependent lookup, which is why it stands in the platform
// namespace and not in the unnamed one below. It prints the four parts that brief keeps, so a
// difference in items or details would not be visible in its output.
void PrintTo(const WidgetSummary& summary, std::ostream* out) {
    *out << "{\"" << summary.text << "\", [";
    for (const auto& name : summary.classes) *out << name << ' ';
    *out << "], " << (summary.percentage ? std::to_string(*summary.percentage) : "none") << ", "
         << summary.alt << '}';
}
}  // namespace platform

namespace {

using testing::isolated;

using platform::Date;
using platform::Seconds;
using platform::WidgetSummary;

// Snapshots and observation times count milliseconds, while entry dates and requests count
// seconds: published / 1000 + 60 is now.
constexpr double published = 1767225600000;  // 2026-01-01T00:00:00Z, in milliseconds
constexpr double now = 1767225660;           // a minute later
constexpr double staleAt = now + 240;        // five minutes after publication

// The provider's name serves as the id too, so a pin or a requested item of "Alpha" finds this
// report. observedAt stays unset unless a test fills it in; the snapshot's publication time then
// gives the age.
QuotaReport report(std::string provider, std::vector<QuotaWindow> windows = {},
                   std::vector<QuotaBalance> balances = {}, std::string status = "available") {
    return QuotaReport{.id = provider,
                       .hostName = "studio",
                       .providerName = provider,
                       .plan = "Pro",
                       .status = std::move(status),
                       .windows = std::move(windows),
                       .balances = std::move(balances)};
}

// Windows made here all have the id and label "5h", even two in one report, so a test that must
// tell them apart renames them. The default reset is 2 hours 59 minutes after now, and nullopt as
// the share makes a window whose remaining figure is unknown.
QuotaWindow share(std::optional<double> remainingPct,
                  std::optional<std::string> resetsAt = "2026-01-01T03:00:00Z") {
    return QuotaWindow{
        .id = "5h", .label = "5h", .remainingPct = remainingPct, .resetsAt = std::move(resetsAt)};
}

QuotaSnapshot snapshotOf(std::vector<QuotaReport> reports, std::optional<std::string> locale = "en",
                         std::optional<std::string> pinnedId = std::nullopt) {
    return QuotaSnapshot{.updatedAt = published,
                         .pinnedId = std::move(pinnedId),
                         .reports = std::move(reports),
                         .hostCount = 1,
                         .locale = std::move(locale)};
}

QuotaSnapshot withPinNotice(QuotaSnapshot snapshot, std::string notice) {
    snapshot.pinNotice = std::move(notice);
    return snapshot;
}

// A bar's request at `seconds` since 1970, asking for nothing else.
platform::SummaryRequest requestAt(double seconds) {
    return platform::SummaryRequest{.now = Date{Seconds{seconds}}};
}

// The summary's short form alone: its text, classes, percentage and alt.
WidgetSummary brief(WidgetSummary summary) {
    // Puts the fields that said leaves unset back to empty, so the comparison rests on the four
    // parts named above. A new field that body fills has to be cleared here as well, or the rows
    // of both tables stop matching.
    summary.details.clear();
    summary.refreshAt.reset();
    summary.items.clear();
    summary.openAction.clear();
    summary.quitAction.clear();
    summary.url.reset();
    return summary;
}

WidgetSummary said(std::string text, std::string className, std::string alt,
                   std::optional<int> percentage = std::nullopt) {
    return WidgetSummary{.text = std::move(text),
                         .classes = {std::move(className)},
                         .percentage = percentage,
                         .alt = std::move(alt)};
}

// The whole widget's words come from its shipped tables, so each row reads as a bar shows it.
TEST(QuotaSummary, SaysTheShownReportsStateInTheSnapshotsLanguage) {
    const QuotaReport alpha60 = report("Alpha", {share(60)});
    // Observed ten minutes before publication, so eleven minutes old at now: past the five-minute
    // limit although the snapshot itself is one minute old.
    const QuotaReport observedLongAgo = [&] {
        QuotaReport old = alpha60;
        old.observedAt = published - 600000;
        return old;
    }();
    // The rows pin down an order of precedence as well as wording. Staleness is decided first,
    // then windows win over balances, and among available reports the smallest remaining share
    // binds, pinned or not. Low is judged on the exact share and the text shows the rounded one:
    // 19.5 is under 20 and so low, yet reads 20%, while 20 itself is normal. A window that resets
    // at 00:01:00 has already lost its figure at now, which is the same second.
    const struct {
        const char* name;
        QuotaSnapshot snapshot;
        double date;
        WidgetSummary expected;
    } cases[] = {
        {"a fresh share", snapshotOf({alpha60}), now,
         said(isolated("Alpha") + " " + isolated("60%"), "normal", "normal", 60)},
        {"the share rounds as the figure does, half to even",
         snapshotOf({report("Alpha", {share(37.5)})}), now,
         said(isolated("Alpha") + " " + isolated("38%"), "normal", "normal", 38)},
        {"just below a fifth is low though it shows 20%",
         snapshotOf({report("Alpha", {share(19.5)})}), now,
         said(isolated("Alpha") + " " + isolated("20%"), "low", "low", 20)},
        {"exactly a fifth is not low", snapshotOf({report("Alpha", {share(20)})}), now,
         said(isolated("Alpha") + " " + isolated("20%"), "normal", "normal", 20)},
        {"nothing left", snapshotOf({report("Alpha", {share(0)})}), now,
         said(isolated("Alpha") + " " + isolated("0%"), "low", "low", 0)},
        {"stale from five minutes after publication on", snapshotOf({alpha60}), staleAt,
         said(isolated("Alpha") + ": " + isolated("Data out of date"), "stale", "stale")},
        {"stale from an old observation", snapshotOf({observedLongAgo}), now,
         said(isolated("Alpha") + ": " + isolated("Data out of date"), "stale", "stale")},
        {"stale wins over unavailable",
         snapshotOf({report("Alpha", {share(60)}, {}, "unavailable")}, "en", "Alpha"), staleAt,
         said(isolated("Alpha") + ": " + isolated("Data out of date"), "stale", "stale")},
        {"a pinned unavailable report says its state when nothing else binds",
         snapshotOf({report("Beta", {share(90)}, {}, "unavailable")}, "en", "Beta"), now,
         said(isolated("Beta") + ": " + isolated("Unavailable"), "unavailable", "unavailable")},
        {"a pinned unavailable report has no window: the other one's binds",
         snapshotOf({alpha60, report("Beta", {share(90)}, {}, "unavailable")}, "en", "Beta"), now,
         said(isolated("Alpha") + " " + isolated("60%"), "normal", "normal", 60)},
        {"the least share binds, though the pinned report comes first",
         snapshotOf({alpha60, report("Beta", {share(90)})}, "en", "Beta"), now,
         said(isolated("Alpha") + " " + isolated("60%"), "normal", "normal", 60)},
        {"the first available report without a pin",
         snapshotOf({report("Beta", {share(90)}, {}, "unavailable"), alpha60}), now,
         said(isolated("Alpha") + " " + isolated("60%"), "normal", "normal", 60)},
        {"no quota", snapshotOf({report("Alpha")}), now,
         said(isolated("Alpha") + ": " + isolated("No quota"), "empty", "noquota")},
        {"a balance as the column writes it, with its unit",
         snapshotOf(
             {report("Alpha", {}, {{"c", "Credit", 1234.5, "usd"}, {"d", "D", 1.0, "eur"}})}),
         now, said(isolated("Alpha") + " " + isolated("1,234.5 USD"), "normal", "balance")},
        {"a balance's unit from the table",
         snapshotOf({report("Alpha", {}, {{"c", "Credit", 0.125, "tokens"}})}), now,
         said(isolated("Alpha") + " " + isolated("0.12 tokens"), "normal", "balance")},
        {"a balance without an amount",
         snapshotOf({report("Alpha", {}, {{"c", "Credit", std::nullopt, "usd"}})}), now,
         said(isolated("Alpha") + ": " + isolated("Balance unknown"), "normal", "balance")},
        {"windows before balances",
         snapshotOf({report("Alpha", {share(60)}, {{"c", "Credit", 5.0, "usd"}})}), now,
         said(isolated("Alpha") + " " + isolated("60%"), "normal", "normal", 60)},
        {"a window without a remaining figure: the one with a figure binds, named",
         snapshotOf({report("Alpha", {share(std::nullopt), share(30)})}), now,
         said(isolated("Alpha") + " " + isolated("5h") + " " + isolated("30%"), "normal", "normal",
              30)},
        {"no window with a remaining figure",
         snapshotOf({report("Alpha", {share(std::nullopt), share(std::nullopt)})}), now,
         said(isolated("Alpha") + ": " + isolated("Remaining unknown"), "normal", "normal")},
        {"a window at its reset has no figure",
         snapshotOf({report("Alpha", {share(60, "2026-01-01T00:01:00Z")})}), now,
         said(isolated("Alpha") + ": " + isolated("Remaining unknown"), "normal", "normal")},
        {"no snapshot", QuotaSnapshot::empty(), now, said("No quota to show", "empty", "empty")},
        {"nothing selected", snapshotOf({report("Alpha", {share(60)}, {}, "unavailable")}), now,
         said("No quota to show", "empty", "empty")},
        {"a pin that names no report: the widget's notice, on one line",
         withPinNotice(snapshotOf({}, "en", "gone"), "Pinned account\nis gone"), now,
         said("Pinned account is gone", "empty", "empty")},
        {"line breaks and control characters in a provider's name",
         snapshotOf({report("Al\npha\r\nPro\tMax\u2028One\u0085Two", {share(60)})}), now,
         said(isolated("Al pha Pro Max One Two") + " " + isolated("60%"), "normal", "normal", 60)},
        {"a direction control in a name stays inside it",
         snapshotOf({report("Alpha\u202E", {share(81)})}), now,
         said(isolated("Alpha\u202E") + " " + isolated("81%"), "normal", "normal", 81)},
        {"French: its spacing and its words", snapshotOf({alpha60}, "fr"), staleAt,
         said(isolated("Alpha") + "\u202F: " + isolated("Donn\u00E9es obsol\u00E8tes"), "stale",
              "stale")},
        {"French: the percent as French writes it",
         snapshotOf({report("Alpha", {share(60)})}, "fr"), now,
         said(isolated("Alpha") + " " + isolated("60\u00A0%"), "normal", "normal", 60)},
        {"French: a balance",
         snapshotOf({report("Alpha", {}, {{"c", "Credit", 1234.5, "usd"}})}, "fr"), now,
         said(isolated("Alpha") + " " + isolated("1\u202F234,5 USD"), "normal", "balance")},
        {"Japanese: a full-width colon without a space", snapshotOf({report("Alpha")}, "ja"), now,
         said(isolated("Alpha") + "\uFF1A" + isolated("\u5229\u7528\u67A0\u306A\u3057"), "empty",
              "noquota")},
        {"Arabic: the provider first, the share in Arabic digits", snapshotOf({alpha60}, "ar"), now,
         said(isolated("Alpha") + " " + isolated("\u0666\u0660\u066A\u061C"), "normal", "normal",
              60)},
        {"Arabic: a state", snapshotOf({alpha60}, "ar"), staleAt,
         said(isolated("Alpha") + ": " +
                  isolated("\u0627\u0644\u0628\u064A\u0627\u0646\u0627\u062A "
                           "\u0642\u062F\u064A\u0645\u0629"),
              "stale", "stale")},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // One date feeds both the entry and the request, so a row cannot be fresh by one clock and
        // stale by the other.
        const QuotaSummary summary{QuotaEntry{Date{Seconds{given.date}}, given.snapshot},
                                   requestAt(given.date)};
        // The environment stays English for all rows, so the French, Japanese and Arabic texts can
        // come only from the snapshot's locale.
        EXPECT_EQ(brief(summary.body(testing::englishInUtc())), given.expected);
    }
}

// Two accounts: Alpha with a fresh five-hour window and a week nearly used up, Beta with one
// window; the week resets half a minute past a minute, so that its countdown steps apart from
// the data's age.
QuotaSnapshot twoAccounts() {
    // Alpha's week at 3% is the least share, below Beta's 40% and Alpha's own 90%, so it binds
    // when no account is asked for. At now its reset lies 3 days, 23 hours, 59 minutes and 30
    // seconds ahead, which is shown as 4 days and next steps after 30 seconds.
    QuotaReport alpha = report("Alpha", {share(90), share(3, "2026-01-05T00:00:30Z")});
    alpha.windows[1].id = "week";
    alpha.windows[1].label = "Week";
    QuotaReport beta = report("Beta", {share(40)});
    // Without a plan, Beta covers the lines that leave out the plan together with its separating
    // dot.
    beta.plan.reset();
    return snapshotOf({alpha, beta});
}

// A panel's menu: each shown account on a line with what runs out first, and the actions.
TEST(QuotaSummary, ItemsSayEachShownAccountOnALine) {
    const auto summary =
        QuotaSummary{QuotaEntry{Date{Seconds{now}}, twoAccounts()}, requestAt(now)}.body(
            testing::englishInUtc());
    const std::string dot = " \u00B7 ";
    // Each line quotes the window with the least share, so Alpha's 90% window is left out and the
    // 3% week stands for the account. The outer parentheses keep the commas inside the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(summary.items,
              (std::vector<std::string>{
                  isolated("Alpha") + dot + isolated("Pro") + dot + isolated("studio") + dot +
                      isolated("3%") + " left (" + isolated("Week") + ")",
                  isolated("Beta") + dot + isolated("studio") + dot + isolated("40%") + " left (" +
                      isolated("5h") + ")",
              }));
    EXPECT_EQ(summary.openAction, "Open usage page");
    EXPECT_EQ(summary.quitAction, "Quit");
    EXPECT_EQ(summary.url, "oru://usage");
}

TEST(QuotaSummary, SaysWhatTheBarAsksFor) {
    using platform::SummaryFigure;
    using platform::SummaryMoment;
    // English clock times put this narrow no-break space before AM; an ordinary space would look
    // much the same and still not match.
    const std::string nnbsp = "\u202F";
    const struct {
        const char* name;
        // No value means that no particular account is asked for. "Beta" limits the summary to
        // that report, and an id the snapshot does not have gives the empty state, not another
        // account.
        std::optional<std::string> report;
        // Changes the number shown but not the class: with 3% left, the share used reads 100 - 3 =
        // 97 and stays low, and Beta's 40% left reads 60% used and stays normal.
        SummaryFigure figure;
        // Adds the reset of the window shown. A clock names the weekday for a reset beyond a day,
        // since 12:00 AM alone would not tell which midnight is meant.
        std::optional<SummaryMoment> reset;
        WidgetSummary expected;
        // The data turns two minutes old at now + 60, so that is the usual answer; the week's
        // countdown changes at now + 30 and comes first. Zero marks a row whose refresh time is
        // not checked.
        double refreshAfter;  // seconds after now
    } cases[] = {
        {"the week binds, named", std::nullopt, SummaryFigure::remaining, std::nullopt,
         said(isolated("Alpha") + " " + isolated("Week") + " " + isolated("3%"), "low", "low", 3),
         60},
        {"one account", "Beta", SummaryFigure::remaining, std::nullopt,
         said(isolated("Beta") + " " + isolated("40%"), "normal", "normal", 40), 60},
        {"an account the snapshot does not have", "Gamma", SummaryFigure::remaining, std::nullopt,
         said("No quota to show", "empty", "empty"), 0},
        {"the share used; still low by what is left", std::nullopt, SummaryFigure::used,
         std::nullopt,
         said(
             isolated("Alpha") + " " + isolated("Week") + " " + isolated(isolated("97%") + " used"),
             "low", "low", 97),
         60},
        {"the reset as a clock: a weekday beyond a day", std::nullopt, SummaryFigure::remaining,
         SummaryMoment::clock,
         said(isolated("Alpha") + " " + isolated("Week") + " " + isolated("3%") +
                  " \u00B7 Resets " + isolated("Mon 12:00" + nnbsp + "AM"),
              "low", "low", 3),
         60},
        {"the reset as a clock: the time alone within a day", "Beta", SummaryFigure::remaining,
         SummaryMoment::clock,
         said(isolated("Beta") + " " + isolated("40%") + " \u00B7 Resets " +
                  isolated("3:00" + nnbsp + "AM"),
              "normal", "normal", 40),
         60},
        {"a countdown, which steps on the reset's half minute", std::nullopt,
         SummaryFigure::remaining, SummaryMoment::countdown,
         said(isolated("Alpha") + " " + isolated("Week") + " " + isolated("3%") +
                  " \u00B7 Resets in " + isolated("4 days"),
              "low", "low", 3),
         30},
        {"both", "Beta", SummaryFigure::used, SummaryMoment::both,
         said(isolated("Beta") + " " + isolated(isolated("60%") + " used") + " \u00B7 Resets " +
                  isolated("3:00" + nnbsp + "AM") + " (in " + isolated("2 hr, 59 min") + ")",
              "normal", "normal", 60),
         60},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const platform::SummaryRequest request{.now = Date{Seconds{now}},
                                               .item = given.report,
                                               .figure = given.figure,
                                               .moment = given.reset};
        // Kept whole, since brief clears refreshAt and that field is compared on its own
        // afterwards.
        const WidgetSummary summary =
            QuotaSummary{QuotaEntry{Date{Seconds{now}}, twoAccounts()}, request}.body(
                testing::englishInUtc());
        EXPECT_EQ(brief(summary), given.expected);
        // The data's age steps at two minutes; the countdown sooner.
        if (given.refreshAfter > 0) {
            EXPECT_EQ(summary.refreshAt, Date{Seconds{now + given.refreshAfter}});
        }
    }
}

TEST(QuotaSummary, DetailsSayEachReportWindowAndBalanceOnALineOfItsOwn) {
    const std::string dot = " \u00B7 ";
    const std::string nnbsp = "\u202F";
    // Beta gets balances in place of its window. The second one has no amount and must still get a
    // line with its label.
    QuotaSnapshot withBalance = twoAccounts();
    withBalance.reports[1].windows.clear();
    withBalance.reports[1].balances = {{"c", "Credit", 12.5, "usd"}, {"t", "Tokens", {}, "tokens"}};
    QuotaSnapshot oneStale = twoAccounts();
    // 10,800,000 milliseconds before publication, so three hours and one minute old at now and
    // shown as 3 hours. Alpha has no observation time of its own and stays fresh in the same
    // snapshot.
    oneStale.reports[1].observedAt = published - 3 * 3600 * 1000;
    // The title and Alpha's lines, their resets as clock times; then Beta's lines and the age.
    const auto withAlpha = [&](const std::vector<std::string>& beta) {
        // Beta's heading is among the fixed lines, so a caller passes just what follows it. Unlike
        // the short text, these clock times carry the date even within a day: Jan 1, 3:00 AM and
        // not 3:00 AM alone.
        std::vector<std::string> lines{
            "Oru Quota", isolated("Alpha") + dot + isolated("Pro") + dot + isolated("studio"),
            "  " + isolated("90%") + " left (" + isolated("5h") + ")" + dot + "Resets " +
                isolated("Jan 1, 3:00" + nnbsp + "AM"),
            "  " + isolated("3%") + " left (" + isolated("Week") + ")" + dot + "Resets " +
                isolated("Jan 5, 12:00" + nnbsp + "AM"),
            isolated("Beta") + dot + isolated("studio")};
        lines.insert(lines.end(), beta.begin(), beta.end());
        // The snapshot's age closes the details even when Beta has a line about its own age.
        lines.push_back("Updated " + isolated("1 min. ago"));
        return lines;
    };
    const struct {
        const char* name;
        QuotaSnapshot snapshot;
        // No value still yields clock times in the details, whereas the short text leaves the
        // reset out unless the request asks for it.
        std::optional<platform::SummaryMoment> reset;
        // Compared as a whole list, so a missing, extra or misplaced line fails the row. An empty
        // snapshot has no age to tell and ends with the advice to open the app.
        std::vector<std::string> expected;
    } cases[] = {
        {"windows, their resets as a clock", twoAccounts(), std::nullopt,
         withAlpha({"  " + isolated("40%") + " left (" + isolated("5h") + ")" + dot + "Resets " +
                    isolated("Jan 1, 3:00" + nnbsp + "AM")})},
        {"resets counted down",
         twoAccounts(),
         platform::SummaryMoment::countdown,
         {"Oru Quota", isolated("Alpha") + dot + isolated("Pro") + dot + isolated("studio"),
          "  " + isolated("90%") + " left (" + isolated("5h") + ")" + dot + "Resets in " +
              isolated("2 hr, 59 min"),
          "  " + isolated("3%") + " left (" + isolated("Week") + ")" + dot + "Resets in " +
              isolated("4 days"),
          isolated("Beta") + dot + isolated("studio"),
          "  " + isolated("40%") + " left (" + isolated("5h") + ")" + dot + "Resets in " +
              isolated("2 hr, 59 min"),
          "Updated " + isolated("1 min. ago")}},
        {"balances, each with its label", withBalance, std::nullopt,
         withAlpha({"  " + isolated("Credit") + ": " + isolated("12.5 USD"),
                    "  " + isolated("Tokens") + ": " + isolated("Balance unknown")})},
        {"a report older than the snapshot says its own age", oneStale, std::nullopt,
         withAlpha({"  Data out of date" + dot + "Updated " + isolated("3 hr. ago")})},
        {"nothing published",
         QuotaSnapshot::empty(),
         std::nullopt,
         {"Oru Quota", "No quota to show", "Open Oru to choose what to show."}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const platform::SummaryRequest request{.now = Date{Seconds{now}}, .moment = given.reset};
        const QuotaSummary summary{QuotaEntry{Date{Seconds{now}}, given.snapshot}, request};
        EXPECT_EQ(summary.body(testing::englishInUtc()).details, given.expected);
    }
}

TEST(QuotaSummary, TheWidgetOffersIt) {
    const auto configuration = OruQuotaWidget().body();
    // Ends the test when no summary is set, because the expectation below calls it.
    ASSERT_TRUE(configuration.summary);
    const QuotaEntry entry{Date{Seconds{now}}, snapshotOf({report("Alpha", {share(60)})})};
    const platform::SummaryRequest request = requestAt(now);
    // The configuration takes the environment second and the request last, while QuotaSummary
    // takes the request when it is built and the environment in body. The results are compared
    // without brief, so items, details and the refresh time count here too.
    EXPECT_EQ(configuration.summary(entry, testing::englishInUtc(), request),
              (QuotaSummary{entry, request}.body(testing::englishInUtc())));
}

// The percentage is the number the figure shows, wherever the figure rounds.
TEST(QuotaSummary, PercentageIsTheFiguresNumber) {
    const QuotaWidgetStrings strings("en", testing::englishInUtc().mainBundle, {"en"});
    std::vector<double> shares;
    // Quarters are exact in binary, so the 401 values from 0 to 100 hit true ties: with halves
    // going to even, 37.5 gives 38 and 2.5 gives 2. A percentage and a figure that treated ties
    // differently would part here.
    for (int quarter = 0; quarter <= 400; ++quarter) shares.push_back(quarter / 4.0);
    // Doubles right beside a tie. Adding 0.5 and truncating would turn the first into 1, because
    // the sum rounds up to 1.0; the second lies just above 2.5 and the third just below 99.5, so
    // neither is a tie.
    for (const double odd : {0.49999999999999994, 2.5000000000000004, 99.49999999999999}) {
        shares.push_back(odd);
    }
    for (const double remaining : shares) {
        // Seventeen significant digits tell neighbouring doubles apart, so a failure shows
        // 2.5000000000000004 and not 2.5. The leading colons reach GoogleTest's namespace, since
        // plain testing within oru finds the test support.
        SCOPED_TRACE(::testing::Message() << std::setprecision(17) << remaining);
        EXPECT_EQ(std::to_string(remainingWholePercent(remaining)) + "%",
                  remainingFigure(remaining, strings));
    }
}

}  // namespace
}  // namespace oru
