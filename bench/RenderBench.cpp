// Drawing one medium entry, and how its cost follows the size of the snapshot.
//
// The widget draws at most the first two selected reports, so a snapshot of 4,000 reports
// should cost about what one of ten does (a single report fills one column of the two, so it
// draws less). Every benchmark runs for snapshots of 1, 10, 100, 1,000 and 4,000 reports,
// built in-process: all available, each with two windows that reset a few hours after the
// entry's date and one balance, published a minute before the entry's date so that nothing is
// stale. The widget sees them as the service would: the medium size, the light scheme, English,
// UTC, and its own string tables from the source tree.
//
// - BM_ViewAndLayout: the entry's view and its layout with the real text measurer.
// - BM_DrawImage: the whole drawing in memory: view, layout and pixels at scale 2.
// - BM_DrawPng: the same drawing written as a PNG file, replaced on every iteration.
// - BM_DrawLongText: the drawing in memory of one report carrying a text of two million bytes
//   of the worst kinds (long Latin, bidirectional and combining-mark labels on one line, and
//   long wrapping balance labels): bounded, as only what can show of a text is laid out.
//
// The fonts are loaded and the bundle opened once, before anything is timed. For every size,
// before its timing, the drawing is checked to show the first two reports' columns and no
// other, with fresh figures.

#include "model/QuotaSnapshot.hpp"
#include "platform/drawing/FontSet.hpp"
#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/drawing/Renderer.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/Layout.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "widget/timeline/QuotaEntry.hpp"
#include "widget/views/QuotaWidgetView.hpp"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#ifndef ORU_WIDGET_RESOURCES_DIR
#error "ORU_WIDGET_RESOURCES_DIR must name the widget's resources in the source tree"
#endif

namespace {

namespace views = oru::platform::views;
using oru::platform::Date;
using oru::platform::Seconds;

constexpr double entryDate = 1767225660;                 // 2026-01-01T00:01:00Z, seconds since 1970
constexpr double publishedAt = (entryDate - 60) * 1000;  // a minute earlier, in milliseconds
constexpr double scale = 2;
constexpr oru::platform::WidgetFamily family = oru::platform::WidgetFamily::systemMedium;

// What every benchmark shares, made once in main() before any timing.
struct Fixture {
    views::FontSet fonts;
    views::PangoTextMeasurer measurer;
    oru::platform::WidgetRenderingEnvironment environment;
};

std::unique_ptr<const Fixture>& fixture() {
    static std::unique_ptr<const Fixture> made;
    return made;
}

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "render benchmark cannot run: %s\n", what.c_str());
    std::exit(EXIT_FAILURE);
}

void makeFixture() {
    auto fonts = views::FontSet::load();
    if (!fonts) fail(oru::platform::describe(fonts.error()));
    auto bundle = oru::platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR);
    if (!bundle) fail("no widget resources at " ORU_WIDGET_RESOURCES_DIR);
    const auto localizations = bundle->localizations();
    if (std::find(localizations.begin(), localizations.end(), "en") == localizations.end()) {
        fail("no English string table in " ORU_WIDGET_RESOURCES_DIR);
    }
    // Made in place: the measurer is neither copied nor moved.
    fixture().reset(new Fixture{
        .fonts = *fonts,
        .measurer = views::PangoTextMeasurer(*fonts),
        .environment =
            oru::platform::WidgetRenderingEnvironment{
                .widgetFamily = family,
                .colorScheme = views::ColorScheme::light,
                .mainBundle = std::move(bundle),
                .preferredLanguages = {"en"},
                .timeZone = oru::platform::TimeZone{"UTC"},
            },
    });
}

// Unique for every report, so that the check can tell the columns apart.
std::string providerName(std::size_t index) {
    static constexpr std::array<std::string_view, 5> providers{"Alder", "Birch", "Cedar", "Dogwood",
                                                               "Elm"};
    return std::string(providers[index % providers.size()]) + " " + std::to_string(index);
}

oru::QuotaReport report(std::size_t index) {
    const oru::platform::ISO8601DateFormatter rfc3339{
        oru::platform::ISO8601DateFormatter::internetDateTime};
    const auto hoursAfterEntry = [&](double hours) {
        return rfc3339.string(Date{Seconds{entryDate}} + Seconds{hours * 3600});
    };
    const std::string host = "workstation-" + std::to_string(index % 97);
    // Figures that vary from report to report, whole and fractional.
    const double session = static_cast<double>((index * 37) % 101);
    const double weekly = static_cast<double>((index * 53) % 1001) / 10.0;
    return oru::QuotaReport{
        .id = host + "/" + providerName(index),
        .hostName = host,
        .providerName = providerName(index),
        .plan = "Pro",
        .status = "available",
        .windows = {oru::QuotaWindow{.id = "session",
                                     .label = "Session",
                                     .remainingPct = session,
                                     .resetsAt = hoursAfterEntry(3)},
                    oru::QuotaWindow{.id = "weekly",
                                     .label = "Weekly",
                                     .remainingPct = weekly,
                                     .resetsAt = hoursAfterEntry(5.5)}},
        .balances = {oru::QuotaBalance{
            .id = "credit", .label = "Credit", .remaining = 42.5, .unit = "usd"}},
        .observedAt = publishedAt,
    };
}

oru::QuotaEntry entryWith(std::size_t reportCount) {
    oru::QuotaSnapshot snapshot{.updatedAt = publishedAt, .hostCount = 97, .locale = "en"};
    snapshot.reports.reserve(reportCount);
    for (std::size_t index = 0; index < reportCount; ++index) {
        snapshot.reports.push_back(report(index));
    }
    return oru::QuotaEntry{Date{Seconds{entryDate}}, std::move(snapshot)};
}

views::LaidOutView laidOut(const oru::QuotaWidgetView& widget) {
    const Fixture& shared = *fixture();
    return views::layout(widget.body(shared.environment), oru::platform::displaySize(family),
                         shared.measurer);
}

void collectTexts(const views::LaidOutView& node, std::vector<std::string>& texts) {
    if (node.type == "Text" && node.text) texts.push_back(*node.text);
    for (const auto& child : node.children) collectTexts(child, texts);
}

// Why the drawing of `entry` is not the one meant to be measured, or nothing.
std::optional<std::string> problemWith(const oru::QuotaEntry& entry,
                                       const views::LaidOutView& drawn) {
    std::vector<std::string> texts;
    collectTexts(drawn, texts);
    std::unordered_set<std::string> providers;
    for (const auto& each : entry.snapshot().reports) providers.insert(each.providerName);

    std::vector<std::string> columns;
    bool resets = false;
    for (const auto& text : texts) {
        if (providers.contains(text)) columns.push_back(text);
        if (text.starts_with("Resets ")) resets = true;
        if (text == "Data out of date") return "a report is stale";
    }
    std::vector<std::string> expected{providerName(0)};
    if (entry.snapshot().reports.size() > 1) expected.push_back(providerName(1));
    if (columns != expected) return "the columns are not those of the first two reports";
    if (!resets) return "no reset moment is shown";
    return std::nullopt;
}

void finish(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["reports"] = static_cast<double>(state.range(0));
}

// The entry for the benchmark's size, checked before its timing; none after reporting why.
std::optional<oru::QuotaWidgetView> preparedWidget(benchmark::State& state) {
    oru::QuotaWidgetView widget{entryWith(static_cast<std::size_t>(state.range(0)))};
    if (const auto problem = problemWith(widget.entry, laidOut(widget))) {
        state.SkipWithError(problem->c_str());
        return std::nullopt;
    }
    return widget;
}

void BM_ViewAndLayout(benchmark::State& state) {
    const auto widget = preparedWidget(state);
    if (!widget) return;
    for (auto _ : state) {
        views::LaidOutView drawn = laidOut(*widget);
        benchmark::DoNotOptimize(drawn);
    }
    finish(state);
}

void BM_DrawImage(benchmark::State& state) {
    const auto widget = preparedWidget(state);
    if (!widget) return;
    const views::FontSet& fonts = fixture()->fonts;
    {
        const auto image = views::renderImage(laidOut(*widget), scale, fonts);
        if (!image) {
            state.SkipWithError(oru::platform::describe(image.error()).c_str());
            return;
        }
        if (image->width != 728 || image->height != 340) {
            state.SkipWithError("the image is not 728 by 340 pixels");
            return;
        }
    }
    for (auto _ : state) {
        auto image = views::renderImage(laidOut(*widget), scale, fonts);
        if (!image) {
            state.SkipWithError(oru::platform::describe(image.error()).c_str());
            break;
        }
        benchmark::DoNotOptimize(image);
    }
    finish(state);
}

void BM_DrawPng(benchmark::State& state) {
    const auto widget = preparedWidget(state);
    if (!widget) return;
    const views::FontSet& fonts = fixture()->fonts;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("oru-render-bench-" + std::to_string(::getpid()) +
                                                  "-" + std::to_string(state.range(0)) + ".png");
    for (auto _ : state) {
        auto written = views::renderPng(laidOut(*widget), scale, file, fonts);
        if (!written) {
            state.SkipWithError(oru::platform::describe(written.error()).c_str());
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    finish(state);
}

// The worst texts a valid snapshot can carry: about 1,990,000 bytes of one kind (after a
// first part, when there is one), in the only report's window label (one line) or in its
// balance label (wrapping).
struct LongText {
    const char* name;
    std::string_view first;
    std::string_view unit;
    bool balance;
};
constexpr std::array<LongText, 6> longTexts{{
    {"Latin label", "", "lorem ipsum dolor sit amet ", false},
    {"bidirectional label", "", "\u05E9\u05DC\u05D5\u05DD world 123 \u05E2\u05D5\u05DC\u05DD ",
     false},
    {"label of letters under combining marks", "", "a\u0301\u0302\u0303\u0304\u0305\u0306\u0307",
     false},
    {"label of one letter under a million marks", "a", "\u0301", false},
    {"Latin balance", "", "lorem ipsum dolor sit amet ", true},
    {"balance of one letter under a million marks", "a", "\u0301", true},
}};

oru::QuotaEntry entryWithLongText(const LongText& kind) {
    std::string text(kind.first);
    while (text.size() + kind.unit.size() < 1'990'000) text += kind.unit;
    oru::QuotaEntry entry = entryWith(1);
    oru::QuotaSnapshot snapshot = entry.snapshot();
    oru::QuotaReport& report = snapshot.reports.front();
    if (kind.balance) {
        report.windows.clear();
        report.balances.front().label = std::move(text);
    } else {
        report.windows.front().label = std::move(text);
    }
    return oru::QuotaEntry{entry.date, std::move(snapshot)};
}

// The whole drawing in memory, as BM_DrawImage, of an entry with a long text.
void BM_DrawLongText(benchmark::State& state) {
    const LongText& kind = longTexts.at(static_cast<std::size_t>(state.range(0)));
    const oru::QuotaWidgetView widget{entryWithLongText(kind)};
    const views::FontSet& fonts = fixture()->fonts;
    for (auto _ : state) {
        auto image = views::renderImage(laidOut(widget), scale, fonts);
        if (!image) {
            state.SkipWithError(oru::platform::describe(image.error()).c_str());
            break;
        }
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel(kind.name);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("reports")->Unit(benchmark::kMicrosecond);
    for (const std::int64_t reports : {1, 10, 100, 1000, 4000}) benchmark->Arg(reports);
}

}  // namespace

BENCHMARK(BM_ViewAndLayout)->Apply(sizes);
BENCHMARK(BM_DrawImage)->Apply(sizes);
BENCHMARK(BM_DrawPng)->Apply(sizes);
BENCHMARK(BM_DrawLongText)->ArgName("kind")->Unit(benchmark::kMillisecond)->DenseRange(0, 5);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
    makeFixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixture().reset();
    return EXIT_SUCCESS;
}
