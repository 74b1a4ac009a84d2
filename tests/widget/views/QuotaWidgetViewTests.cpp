/*
 * Lays out the whole quota widget at a chosen size, scheme, language and date, then searches the
 * drawn tree for texts, frames, colours and directions. The fixture's draw turns a snapshot into
 * an entry, calls the view's body with an environment and lays the result out at the family's
 * display size. Its resources answer with the names of text keys, so those tests see "noQuota" or
 * "openPanel" and do not depend on wording. The last test loads the shipped tables instead and
 * checks real words and digits.
 */
#include "widget/views/QuotaWidgetView.hpp"

#include "model/SnapshotDecoder.hpp"

#include "support/LaidOutTexts.hpp"
#include "support/ViewFixtures.hpp"
#include "support/WorkedExample.hpp"

#include <gtest/gtest.h>

namespace oru {
namespace {

namespace views = oru::platform::views;
using platform::Date;
using platform::Seconds;
using platform::WidgetFamily;

constexpr double now = 1767225660;  // 2026-01-01T00:01:00Z, a minute after publication

// Has no windows or balances, so its column says noQuota under the provider and host. The id
// equals the provider's name, which lets a test pin the report by that name.
QuotaReport available(std::string provider) {
    return QuotaReport{
        .id = provider, .hostName = "host", .providerName = provider, .status = "available"};
}

QuotaSnapshot snapshotOf(std::vector<QuotaReport> reports,
                         std::optional<std::string> locale = "en") {
    return QuotaSnapshot{.updatedAt = 1767225600000,
                         .reports = std::move(reports),
                         .hostCount = 1,
                         .locale = std::move(locale)};
}

class QuotaWidgetViewTest : public ::testing::Test {
protected:
    testing::KeyNamingResources resources;

    views::LaidOutView draw(const QuotaSnapshot& snapshot, WidgetFamily family,
                            views::ColorScheme scheme = views::ColorScheme::light,
                            double date = now) const {
        // The fixed zone and preferred language keep results independent of the machine's
        // settings. The snapshot's own locale still wins over the preferred language, which the
        // Arabic test relies on.
        const platform::WidgetRenderingEnvironment environment{
            .widgetFamily = family,
            .colorScheme = scheme,
            .mainBundle = resources.bundle(),
            .preferredLanguages = {"en"},
            .timeZone = platform::TimeZone{"UTC"},
        };
        return testing::laidOut(
            QuotaWidgetView{QuotaEntry{Date{Seconds{date}}, snapshot}}.body(environment),
            platform::displaySize(family));
    }
};

TEST_F(QuotaWidgetViewTest, ColumnsAndHeaderBySize) {
    const auto three = snapshotOf({available("A"), available("B"), available("C")});
    const auto one = snapshotOf({available("A")});
    // The small size draws one column and no header, the medium one a header and two columns, so C
    // appears in neither. Texts are compared in order, header first and then column by column.
    const struct {
        const char* name;
        QuotaSnapshot snapshot;
        WidgetFamily family;
        std::vector<std::string> texts;
    } cases[] = {
        {"small, three reports: one column, no header",
         three,
         WidgetFamily::systemSmall,
         {"A", "host", "noQuota"}},
        {"medium, three reports: header and two columns",
         three,
         WidgetFamily::systemMedium,
         {"ORU", "title", "A", "host", "noQuota", "B", "host", "noQuota"}},
        {"medium, one report",
         one,
         WidgetFamily::systemMedium,
         {"ORU", "title", "A", "host", "noQuota"}},
        {"small, nothing selected",
         snapshotOf({}),
         WidgetFamily::systemSmall,
         {"openQuota", "openPanel"}},
        {"medium, nothing selected",
         snapshotOf({}),
         WidgetFamily::systemMedium,
         {"ORU", "title", "openQuota", "openPanel"}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const auto drawn = draw(given.snapshot, given.family);
        EXPECT_EQ(testing::textsOf(drawn), given.texts);
        // The link is the same at both sizes, also when there is nothing to show.
        EXPECT_EQ(drawn.url, "oru://usage");
    }
}

TEST_F(QuotaWidgetViewTest, TwoColumnsSideBySideInsideTheInset) {
    const auto drawn =
        draw(snapshotOf({available("A"), available("B")}), WidgetFamily::systemMedium);
    // The lookup gives a null pointer when no such text was drawn, so both results are checked
    // before their frames are read.
    const auto* first = testing::textNode(drawn, "A");
    const auto* second = testing::textNode(drawn, "B");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // 364 points less two insets of 12 and the 16-point gap, shared by two columns of 162.
    EXPECT_DOUBLE_EQ(first->frame.minX(), 12);
    EXPECT_DOUBLE_EQ(second->frame.minX(), 12 + 162 + 16);
    EXPECT_DOUBLE_EQ(first->frame.minY(), second->frame.minY());
}

TEST_F(QuotaWidgetViewTest, EmptyStateMessagesAndThePinnedFirst) {
    // The pin names no report in the list. A is available, yet the notice is shown and A does not
    // take the pinned one's place; the percent sign in the notice must come through unchanged.
    QuotaSnapshot pinnedMissing = snapshotOf({available("A")});
    pinnedMissing.pinnedId = "gone";
    pinnedMissing.pinNotice = "Pinned account gone, 100%";
    // B is second in the list and the small size draws one column, so seeing B there shows that
    // the pin moved it to the front.
    QuotaSnapshot pinned = snapshotOf({available("A"), available("B")});
    pinned.pinnedId = "B";
    const struct {
        const char* name;
        QuotaSnapshot snapshot;
        // At now + 240 the snapshot is 60 + 240 = 300 seconds old, and the stale message then
        // replaces the pin notice.
        double date;
        std::vector<std::string> texts;
    } cases[] = {
        {"the pin notice shown as written",
         pinnedMissing,
         now,
         {"Pinned account gone, 100%", "openPanel"}},
        {"stale once 300 seconds old", pinnedMissing, now + 240, {"stale", "openPanel"}},
        {"the empty snapshot", QuotaSnapshot::empty(), now, {"openQuota", "openPanel"}},
        {"the pinned report comes first", pinned, now, {"B", "host", "noQuota"}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(testing::textsOf(draw(given.snapshot, WidgetFamily::systemSmall,
                                        views::ColorScheme::light, given.date)),
                  given.texts);
    }
}

TEST_F(QuotaWidgetViewTest, StaleFromTheEntrysOwnDate) {
    auto snapshot = decodeSnapshot(testing::workedExample);
    ASSERT_TRUE(snapshot.has_value());
    // "studio/alpha" expires at 00:04:00: fresh one millisecond before, stale exactly then.
    snapshot->pinnedId = "studio/alpha";
    // Dates are in seconds, so subtracting 0.001 steps back one millisecond, which a double of
    // this size still resolves. The limit is inclusive: at the expiry itself the report is stale.
    // The pin matters because the small size draws a single report.
    const auto before =
        draw(*snapshot, WidgetFamily::systemSmall, views::ColorScheme::light, 1767225840 - 0.001);
    const auto at =
        draw(*snapshot, WidgetFamily::systemSmall, views::ColorScheme::light, 1767225840);
    EXPECT_NE(testing::textNode(before, "60%"), nullptr);
    EXPECT_EQ(testing::textNode(before, "stale"), nullptr);
    EXPECT_NE(testing::textNode(at, "stale"), nullptr);
}

TEST_F(QuotaWidgetViewTest, ColoursOfBothSchemes) {
    const struct {
        views::ColorScheme scheme;
        std::uint32_t background;
        std::uint32_t primary;
        std::uint32_t secondary;
    } cases[] = {{views::ColorScheme::light, 0xFAFAFA, 0x252628, 0x72767D},
                 {views::ColorScheme::dark, 0x26272B, 0xEFF0F2, 0xA4A7AF}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.scheme == views::ColorScheme::dark ? "dark" : "light");
        // An empty snapshot at medium size puts the background, a primary text and two secondary
        // ones into one drawing.
        const auto drawn = draw(snapshotOf({}), WidgetFamily::systemMedium, given.scheme);
        // Recorded with EXPECT and followed by continue, so that front is not called on an empty
        // list and the other scheme still gets its turn.
        EXPECT_FALSE(drawn.children.empty());
        if (drawn.children.empty()) continue;
        EXPECT_EQ(drawn.children.front().color, views::Color::rgb(given.background));
        EXPECT_EQ(drawn.children.front().frame, (views::Rect{{0, 0}, {364, 170}}));
        EXPECT_EQ(testing::textNode(drawn, "openQuota")->color, views::Color::rgb(given.primary));
        EXPECT_EQ(testing::textNode(drawn, "openPanel")->color, views::Color::rgb(given.secondary));
        EXPECT_EQ(testing::textNode(drawn, "title")->color, views::Color::rgb(given.secondary));
    }
}

TEST_F(QuotaWidgetViewTest, RightToLeftLanguagesMirrorTheWidget) {
    // The environment prefers English in both drawings, so the mirroring can come only from the
    // snapshot's locale. The column's text starts at 364 - 12 = 352 in Arabic and at 12 in
    // English.
    const auto arabic = draw(snapshotOf({available("A")}, "ar"), WidgetFamily::systemMedium);
    const auto english = draw(snapshotOf({available("A")}, "en"), WidgetFamily::systemMedium);

    const auto* title = testing::textNode(arabic, "arabic title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->direction, views::LayoutDirection::rightToLeft);
    // The header label stands at the right edge, the title at the left, the column's texts
    // start at the right.
    ASSERT_EQ(testing::nodesOfType(arabic, "Label").size(), 1U);
    EXPECT_DOUBLE_EQ(testing::nodesOfType(arabic, "Label")[0]->frame.maxX(), 364 - 12);
    EXPECT_DOUBLE_EQ(title->frame.minX(), 12);
    EXPECT_DOUBLE_EQ(testing::textNode(arabic, "A")->frame.maxX(), 364 - 12);

    EXPECT_EQ(testing::textNode(english, "title")->direction, views::LayoutDirection::leftToRight);
    EXPECT_DOUBLE_EQ(testing::textNode(english, "A")->frame.minX(), 12);
}

// With the shipped tables: a language written right to left mirrors the widget and speaks
// with its own words and digits, not with English ones. Every language sets a window's label
// apart (first strong isolate) so that a label in Latin letters keeps its own order and "5
// hours" does not read "hours 5" inside the parentheses; Persian and Urdu, whose tables set it
// apart themselves, get one isolate, not two.
TEST(QuotaWidgetViewShipped, EachLanguageDrawsInItsDirectionWithItsOwnTexts) {
    // Digits and direction vary independently: Urdu runs right to left but writes 72% in Latin
    // digits, while Persian and Arabic use their own. Thai and Hindi are the left-to-right
    // counterparts.
    const struct {
        const char* locale;
        views::LayoutDirection direction;
        std::string title;
        std::string figure;
        // Written without isolates; the lookup finds the text all the same, and the isolates are
        // checked on the raw text below.
        std::string sourceLine;
    } cases[] = {
        {"fa", views::LayoutDirection::rightToLeft, "سهمیه", "۷۲٪", "باقی‌مانده (Week)"},
        {"ur", views::LayoutDirection::rightToLeft, "کوٹا", "72%", "باقی (Week)"},
        {"ar", views::LayoutDirection::rightToLeft, "الحصة", "٧٢٪؜", "المتبقي (Week)"},
        {"th", views::LayoutDirection::leftToRight, "โควตา", "72%", "เหลือ (Week)"},
        {"hi", views::LayoutDirection::leftToRight, "कोटा", "72%", "शेष (Week)"},
    };
    QuotaSnapshot snapshot = snapshotOf({available("Alpha")});
    snapshot.reports[0].windows = {QuotaWindow{.id = "w", .label = "Week", .remainingPct = 72}};
    for (const auto& given : cases) {
        SCOPED_TRACE(given.locale);
        snapshot.locale = given.locale;
        // Built here and not through the fixture, whose bundle would give back key names. English
        // is preferred, so a locale that was not honoured would bring English words and the
        // lookups below would find nothing.
        const platform::WidgetRenderingEnvironment environment{
            .widgetFamily = WidgetFamily::systemMedium,
            .mainBundle = platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR),
            .preferredLanguages = {"en"},
            .timeZone = platform::TimeZone{"UTC"},
        };
        const auto drawn = testing::laidOut(
            QuotaWidgetView{QuotaEntry{Date{Seconds{now}}, snapshot}}.body(environment),
            platform::displaySize(WidgetFamily::systemMedium));

        const auto* title = testing::textNode(drawn, given.title);
        const auto* figure = testing::textNode(drawn, given.figure);
        const auto* source = testing::textNode(drawn, given.sourceLine);
        const auto* provider = testing::textNode(drawn, "Alpha");
        // The drawn texts are printed on failure, since a null pointer alone would not tell which
        // wording came out.
        ASSERT_NE(title, nullptr) << ::testing::PrintToString(testing::textsOf(drawn));
        ASSERT_NE(figure, nullptr) << ::testing::PrintToString(testing::textsOf(drawn));
        ASSERT_NE(source, nullptr) << ::testing::PrintToString(testing::textsOf(drawn));
        ASSERT_NE(provider, nullptr);
        EXPECT_EQ(title->direction, given.direction);
        EXPECT_EQ(source->direction, given.direction);
        // Bracket, isolate mark and label must stand directly side by side, so a doubled mark, as
        // when both a table and the code add one, does not match.
        EXPECT_NE(source->text->find("(\u2068Week\u2069)"), std::string::npos) << *source->text;
        // The title stands at the trailing edge, the column's texts start at the leading one.
        if (given.direction == views::LayoutDirection::rightToLeft) {
            EXPECT_DOUBLE_EQ(title->frame.minX(), 12);
            EXPECT_DOUBLE_EQ(provider->frame.maxX(), 364 - 12);
            EXPECT_DOUBLE_EQ(source->frame.maxX(), 364 - 12);
        } else {
            EXPECT_DOUBLE_EQ(title->frame.maxX(), 364 - 12);
            EXPECT_DOUBLE_EQ(provider->frame.minX(), 12);
            EXPECT_DOUBLE_EQ(source->frame.minX(), 12);
        }
    }
}

}  // namespace
}  // namespace oru
