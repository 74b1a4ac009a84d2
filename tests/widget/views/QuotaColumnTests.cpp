/*
 * Checks the texts, colours and sizes that a quota column draws for one report. The fixture builds
 * a QuotaColumn from a report and a few flags and lays out its body in a fixed area of 170 by 300;
 * the tests then search the resulting tree by text or node type. The string resources answer with
 * key names and their arguments, such as sourceRemaining(5h), so expectations show which string
 * was chosen, not its wording. Staleness is passed in as a flag, independent of the date.
 */
#include "widget/views/QuotaColumn.hpp"

#include "support/LaidOutTexts.hpp"
#include "support/ViewFixtures.hpp"

#include <gtest/gtest.h>

namespace oru {
namespace {

namespace views = oru::platform::views;
using platform::Date;
using platform::Seconds;
using Texts = std::vector<std::string>;

constexpr double now = 1767225660;                  // 2026-01-01T00:01:00Z
const std::string threeAM = "Jan 1, 3:00\u202FAM";  // 2026-01-01T03:00:00Z in English, UTC

// The label doubles as the id. The default reset lies about three hours after now, so tests pass
// one only where the reset matters.
QuotaWindow window(std::string label, std::optional<double> remainingPct,
                   std::optional<std::string> resetsAt = "2026-01-01T03:00:00Z") {
    return QuotaWindow{
        .id = label, .label = label, .remainingPct = remainingPct, .resetsAt = resetsAt};
}

QuotaReport report(std::vector<QuotaWindow> windows, std::vector<QuotaBalance> balances = {},
                   std::string status = "available", std::optional<std::string> plan = "Pro") {
    return QuotaReport{.id = "r",
                       .hostName = "studio",
                       .providerName = "Alpha",
                       .plan = std::move(plan),
                       .status = std::move(status),
                       .windows = std::move(windows),
                       .balances = std::move(balances)};
}

class QuotaColumnTest : public ::testing::Test {
protected:
    testing::KeyNamingResources resources;

    QuotaColumn column(QuotaReport shown, bool stale = false, bool compact = false,
                       double date = now) const {
        return QuotaColumn{.report = std::move(shown),
                           .date = Date{Seconds{date}},
                           .stale = stale,
                           .compact = compact,
                           .strings = resources.strings(),
                           .palette = QuotaPalette{views::ColorScheme::light},
                           .timeZone = platform::TimeZone{"UTC"}};
    }

    static views::LaidOutView draw(const QuotaColumn& shown) {
        return testing::laidOut(shown.body(), {170, 300});
    }
};

// The first case that applies wins: stale, then a status other than exactly available, then
// windows, then balances, then noQuota. Stale data hide a known 60% and even an unavailable
// status. The match is exact, so a capital letter or a trailing space makes the report
// unavailable. A balance appears only if there are no windows, and then only the first one.
TEST_F(QuotaColumnTest, ShowsExactlyOneStatusCase) {
    // The first window takes the figure, its label and the reset; the second gets one line, or
    // none without a share. A reset at now has already happened, so its 60% no longer holds and a
    // dash stands in its place; with the reset at 00:01:01 the 60% still stands. With no reset
    // moment at all the figure stays and only the reset line says waiting.
    const struct {
        const char* name;
        QuotaColumn column;
        // The full list in drawing order, so an extra text fails a case just as a missing one
        // does.
        Texts expected;
    } cases[] = {
        {"stale wins over unavailable",
         column(report({window("5h", 60)}, {}, "unavailable"), true),
         {"Alpha", "Pro", "studio", "\u2014", "stale"}},
        {"a status differing in case",
         column(report({window("5h", 60)}, {}, "Available")),
         {"Alpha", "Pro", "studio", "unavailable"}},
        {"a status with a trailing space",
         column(report({window("5h", 60)}, {}, "available ")),
         {"Alpha", "Pro", "studio", "unavailable"}},
        {"windows before balances",
         column(report({window("5h", 60)}, {{"credit", "Credit", 5.0, "usd"}})),
         {"Alpha", "Pro", "studio", "60%", "sourceRemaining(5h)", "resetsAt(" + threeAM + ")"}},
        {"the first window in full, the second in one line, no third",
         column(report({window("5h", 60), window("Week", 72.5), window("Month", 10)})),
         {"Alpha", "Pro", "studio", "60%", "sourceRemaining(5h)", "resetsAt(" + threeAM + ")",
          "sourceAmount(Week, 72%)"}},
        {"a second window without a value shows nothing",
         column(report({window("5h", 60), window("Week", std::nullopt)})),
         {"Alpha", "Pro", "studio", "60%", "sourceRemaining(5h)", "resetsAt(" + threeAM + ")"}},
        {"a first window without a value",
         column(report({window("5h", std::nullopt), window("Week", 30)})),
         {"Alpha", "Pro", "studio", "\u2014", "remainingUnknown", "resetsAt(" + threeAM + ")",
          "sourceAmount(Week, 30%)"}},
        {"a reset at the entry's moment: waiting",
         column(report({window("5h", 60, "2026-01-01T00:01:00Z")})),
         {"Alpha", "Pro", "studio", "\u2014", "remainingUnknown", "waiting"}},
        {"a reset one second later",
         column(report({window("5h", 60, "2026-01-01T00:01:01Z")})),
         {"Alpha", "Pro", "studio", "60%", "sourceRemaining(5h)",
          "resetsAt(Jan 1, 12:01\u202FAM)"}},
        {"no reset moment",
         column(report({window("5h", 60, std::nullopt)})),
         {"Alpha", "Pro", "studio", "60%", "sourceRemaining(5h)", "waiting"}},
        {"no plan",
         column(report({}, {}, "available", std::nullopt)),
         {"Alpha", "studio", "noQuota"}},
        {"an empty plan still stands",
         column(report({}, {}, "available", "")),
         {"Alpha", "", "studio", "noQuota"}},
        {"a balance in usd",
         column(report({}, {{"credit", "Credit", 12.5, "usd"}, {"b", "B", 1.0, "x"}})),
         {"Alpha", "Pro", "studio", "Credit", "12.5", "USD"}},
        {"a balance in cny",
         column(report({}, {{"credit", "Credit", 3.0, "cny"}})),
         {"Alpha", "Pro", "studio", "Credit", "3", "CNY"}},
        {"half to even at the second digit",
         column(report({}, {{"c", "Credit", 0.125, "tokens"}})),
         {"Alpha", "Pro", "studio", "Credit", "0.12", "tok"}},
        {"grouping, and an upper-case unit looked up as a key",
         column(report({}, {{"c", "Credit", 1234.5, "USD"}})),
         {"Alpha", "Pro", "studio", "Credit", "1,234.5", "USD"}},
        {"a balance without an amount",
         column(report({}, {{"c", "Credit", std::nullopt, "usd"}})),
         {"Alpha", "Pro", "studio", "Credit", "balanceUnknown"}},
    };
    // Amounts keep at most two decimals and round halves to the even digit: 0.125 gives 0.12,
    // while 3.0 prints as 3. Shares round the same way to whole percents, so 72.5 prints as 72%.
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(testing::textsOf(draw(given.column)), given.expected);
    }
}

// The colour follows the exact share and the figure the rounded one: 19.5 and 20 both print 20%,
// but only 19.5 is below 20 and takes the low colour.
TEST_F(QuotaColumnTest, FigureRoundsAndTheMeterTurnsAmberBelowAFifth) {
    const views::Color normal = QuotaPalette{views::ColorScheme::light}.color(Colors::meterFill);
    const views::Color low = QuotaPalette{views::ColorScheme::light}.color(Colors::lowMeterFill);
    const struct {
        double remaining;
        const char* figure;
        views::Color fill;
    } cases[] = {{19.5, "20%", low}, {20, "20%", normal}, {0, "0%", low}, {100, "100%", normal}};
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.remaining << "% left");
        const auto drawn = draw(column(report({window("5h", given.remaining)})));
        EXPECT_NE(testing::textNode(drawn, given.figure), nullptr);
        const auto progress = testing::nodesOfType(drawn, "ProgressView");
        EXPECT_EQ(progress.size(), 1U);
        // An unmet EXPECT does not stop the test, so this guards the index below; continue, unlike
        // an ASSERT, lets the remaining shares still be tested.
        if (progress.size() != 1) continue;
        // The accessibility label keeps the marks U+2068 and U+2069, which isolate the text
        // direction of the inserted name; the drawn texts are compared without them.
        EXPECT_EQ(progress[0]->accessibilityLabel, "sourceRemaining(\u20685h\u2069)");
        EXPECT_EQ(progress[0]->accessibilityValue, given.figure);
        EXPECT_EQ(progress[0]->frame.size.height, 5);
        // The fill is the rectangle of the fill colour; its width is the fraction of the meter's.
        std::vector<const views::LaidOutView*> fills;
        testing::visit(*progress[0], [&](const views::LaidOutView& node) {
            if (node.shape && node.color == given.fill) fills.push_back(&node);
        });
        EXPECT_FALSE(fills.empty());
        if (fills.empty()) continue;
        // For 19.5 the fill is 0.195 of the meter's width. At 0 the fill must still be in the
        // tree, with no width.
        EXPECT_DOUBLE_EQ(fills.back()->frame.size.width,
                         progress[0]->frame.size.width * given.remaining / 100);
    }
}

TEST_F(QuotaColumnTest, CompactOnlyShrinksTheFigure) {
    const auto full = draw(column(report({window("5h", 60)}), false, false));
    const auto compact = draw(column(report({window("5h", 60)}), false, true));
    // The nodes are dereferenced below, so a missing figure has to end the test here.
    ASSERT_NE(testing::textNode(full, "60%"), nullptr);
    ASSERT_NE(testing::textNode(compact, "60%"), nullptr);
    EXPECT_EQ(testing::textNode(full, "60%")->font->size, 30);
    EXPECT_EQ(testing::textNode(compact, "60%")->font->size, 26);
    EXPECT_TRUE(testing::textNode(compact, "60%")->font->monospacedDigit);
    EXPECT_EQ(testing::textsOf(full), testing::textsOf(compact));
}

TEST_F(QuotaColumnTest, SecondaryTextsAndOneLineLimits) {
    const auto drawn = draw(column(report({window("5h", 60), window("Week", 30)})));
    const views::Color secondary =
        QuotaPalette{views::ColorScheme::light}.color(Colors::secondaryText);
    // The first three are lines of the header and the first window, the last is the second
    // window's single line. The provider name is checked below for its line limit and headline
    // font.
    for (const char* text : {"Pro", "studio", "sourceRemaining(5h)", "sourceAmount(Week, 30%)"}) {
        SCOPED_TRACE(text);
        const auto* node = testing::textNode(drawn, text);
        EXPECT_NE(node, nullptr);
        if (node == nullptr) continue;
        EXPECT_EQ(node->color, secondary);
        EXPECT_EQ(node->lineLimit, 1);
    }
    EXPECT_EQ(testing::textNode(drawn, "Alpha")->lineLimit, 1);
    EXPECT_EQ(testing::textNode(drawn, "Alpha")->font,
              views::Font::system(views::TextStyle::headline));
}

}  // namespace
}  // namespace oru
