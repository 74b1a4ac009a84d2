// Every string table's one-line texts, laid out with the project's fonts in both sizes with the
// longest values they meet: a long window label, and a reset on the 28th at 22:59 in every month
// (the longest month names and hours). A line may be cut, but never where the cut takes the
// figure it is there for: the reset's date and time, the second window's percentage.

#include "widget/views/QuotaWidgetView.hpp"

#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/foundation/FormatStyle.hpp"
#include "platform/views/Layout.hpp"

#include "support/LaidOutTexts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>

namespace oru {
namespace {

namespace fs = std::filesystem;
namespace views = oru::platform::views;
using platform::Date;
using platform::Seconds;

// The label goes only into the second window, whose percentage has to survive when this text
// leaves little room on the line.
constexpr std::string_view longLabel = "Weekly (all models)";

// Collects the stem of each .lproj directory, so "pt-BR.lproj" gives "pt-BR". The set makes the
// order sorted, whatever order the directory iterator yields. An unreadable resources directory
// throws instead of returning an empty set.
std::set<std::string> localizations() {
    std::set<std::string> found;
    for (const fs::directory_entry& entry :
         fs::directory_iterator(fs::path{ORU_WIDGET_RESOURCES_DIR})) {
        if (entry.is_directory() && entry.path().extension() == ".lproj") {
            found.insert(entry.path().stem().string());
        }
    }
    return found;
}

// Gives UTC seconds since the Unix epoch for a moment in 2026; January 1 at 00:00 gives
// 1767225600. The year must match the one written into resetsAt in the test below, or the snapshot
// and the expected text would name different moments.
double secondsAt(unsigned monthOfYear, unsigned dayOfMonth, int hour, int minute) {
    using namespace std::chrono;
    const sys_days midnight{year{2026} / month{monthOfYear} / day{dayOfMonth}};
    // Dividing one duration by another yields a plain count, here whole seconds.
    return static_cast<double>((midnight + hours{hour} + minutes{minute}).time_since_epoch() /
                               seconds{1});
}

// The part must lie inside a single text: a figure cut short or divided between two texts does not
// count.
bool showsWhole(const std::vector<std::string>& texts, const std::string& part) {
    return std::ranges::any_of(
        texts, [&](const std::string& text) { return text.find(part) != std::string::npos; });
}

TEST(StringTablesFit, OneLineTextsKeepTheirFigures) {
    // Loaded once per test run, and checked before the measurer dereferences it.
    static const auto fonts = views::FontSet::load();
    ASSERT_TRUE(fonts.has_value());
    const views::PangoTextMeasurer measurer(*fonts);
    const auto resources = platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR);
    // The expected moment and the widget's environment share this zone; with different zones the
    // same instant could read as another hour or day.
    const platform::TimeZone utc{"UTC"};

    for (const std::string& localization : localizations()) {
        SCOPED_TRACE(localization);
        // Built from the same bundle and fallback language as the environment below, so the
        // expected figures are written as the localization writes them.
        const QuotaWidgetStrings strings(localization, resources, {"en"});
        // The second window's figure is 100%, the widest; the first shows another, so that
        // the second window's line is the only place 100% can be found.
        const std::string secondFigure = strings.percent(100);
        for (unsigned month = 1; month <= 12; ++month) {
            SCOPED_TRACE(::testing::Message() << "month " << month);
            // Noon on the 20th lies 8 days, 10 hours and 59 minutes before the reset, so the reset
            // is still ahead in every month.
            const double now = secondsAt(month, 20, 12, 0);
            const double reset = secondsAt(month, 28, 22, 59);
            // The same instant as reset, in the text form a window carries. Months below 10 need
            // the leading zero: March gives "2026-03-28T22:59:00Z".
            const std::string resetsAt = "2026-" + std::string(month < 10 ? "0" : "") +
                                         std::to_string(month) + "-28T22:59:00Z";
            // updatedAt is in milliseconds while now is in seconds, hence the factor of 1000; the
            // data is one minute old.
            const QuotaSnapshot snapshot{
                .updatedAt = now * 1000 - 60'000,
                .reports = {QuotaReport{.id = "r",
                                        .hostName = "workstation-long-name",
                                        .providerName = "Alpha",
                                        .plan = "Pro",
                                        .status = "available",
                                        .windows = {QuotaWindow{.id = "a",
                                                                .label = "5 hours",
                                                                .remainingPct = 88,
                                                                .resetsAt = resetsAt},
                                                    QuotaWindow{.id = "b",
                                                                .label = std::string(longLabel),
                                                                .remainingPct = 100,
                                                                .resetsAt = resetsAt}}}},
                .hostCount = 1,
                .locale = localization};
            // Both windows have this reset, so one text showing it whole is enough.
            const std::string moment =
                platform::DateFormatStyle::monthDayHourMinute(strings.locale, utc)
                    .format(Date{Seconds{reset}});

            for (const auto family :
                 {platform::WidgetFamily::systemSmall, platform::WidgetFamily::systemMedium}) {
                const platform::WidgetRenderingEnvironment environment{
                    .widgetFamily = family,
                    .colorScheme = views::ColorScheme::light,
                    .mainBundle = resources,
                    .preferredLanguages = {"en"},
                    .timeZone = utc,
                };
                const auto tree = views::layout(
                    QuotaWidgetView{QuotaEntry{Date{Seconds{now}}, snapshot}}.body(environment),
                    platform::displaySize(family), measurer);
                const auto texts = testing::textsOf(tree);
                // Expectations rather than assertions, so a failure still lets the remaining
                // sizes, months and localizations run.
                EXPECT_TRUE(showsWhole(texts, moment)) << "no whole reset moment " << moment;
                EXPECT_TRUE(showsWhole(texts, secondFigure)) << "no whole " << secondFigure;
            }
        }
    }
}

// The medium widget's header: "ORU" and the title in the table's own script stand on one
// baseline, with the project's fonts, whichever face the title's script takes.
TEST(StringTablesFit, TheHeaderStandsOnOneBaseline) {
    static const auto fonts = views::FontSet::load();
    ASSERT_TRUE(fonts.has_value());
    const views::PangoTextMeasurer measurer(*fonts);
    const auto resources = platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR);
    for (const std::string& localization : localizations()) {
        SCOPED_TRACE(localization);
        const QuotaWidgetStrings strings(localization, resources, {"en"});
        // No reports are needed, as only the header is examined. The entry's date below is 60
        // seconds after this update.
        const QuotaSnapshot snapshot{
            .updatedAt = 1767225600000, .hostCount = 1, .locale = localization};
        const platform::WidgetRenderingEnvironment environment{
            .widgetFamily = platform::WidgetFamily::systemMedium,
            .mainBundle = resources,
            .preferredLanguages = {"en"},
            .timeZone = platform::TimeZone{"UTC"},
        };
        const auto tree = views::layout(
            QuotaWidgetView{QuotaEntry{Date{Seconds{1767225660}}, snapshot}}.body(environment),
            platform::displaySize(platform::WidgetFamily::systemMedium), measurer);
        // Nodes are found by their localized text, so the lookup also depends on the view choosing
        // this localization's table.
        const auto* brand = testing::textNode(tree, strings.text("ORU"));
        const auto* title = testing::textNode(tree, strings.text("title"));
        ASSERT_NE(brand, nullptr);
        ASSERT_NE(title, nullptr);
        // Both baselines are dereferenced next, so a node without one must end the test here.
        ASSERT_TRUE(brand->firstBaseline && title->firstBaseline);
        // A baseline is measured from its own frame's top, so the top is added before comparing.
        // Faces of different heights may start at different tops: 10 + 12 and 8 + 14 both stand at
        // 22. The tolerance absorbs floating-point rounding.
        EXPECT_NEAR(brand->frame.minY() + *brand->firstBaseline,
                    title->frame.minY() + *title->firstBaseline, 0.01);
    }
}

}  // namespace
}  // namespace oru
