// Building a timeline, and how its cost follows the number of entries.
//
// One available report whose windows all reset within the five minutes before its data turn
// stale gives one entry per window: 1 to 10,000 of them. Every entry shows the same snapshot,
// whose size grows with the windows too, so time and memory per entry should stay flat: the
// timeline holds the snapshot once, however many entries share it.
//
// - BM_Timeline: the timeline of the snapshot at the entry's moment, from a copy of the snapshot
//   as loading would give it. Counters: "entries", and "heapBytesPerEntry", the heap that the
//   finished timeline holds (snapshot included), per entry.

#include "model/QuotaSnapshot.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "widget/timeline/QuotaTimeline.hpp"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <string>

namespace {

using oru::platform::Date;
using oru::platform::Seconds;

constexpr double now = 1767225660;                 // 2026-01-01T00:01:00Z, seconds since 1970
constexpr double publishedAt = (now - 60) * 1000;  // a minute earlier, in milliseconds

// One report whose `windows` windows reset 20 ms apart from just after now on.
oru::QuotaSnapshot snapshotWith(std::int64_t windows) {
    const oru::platform::ISO8601DateFormatter rfc3339{
        oru::platform::ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    oru::QuotaReport report{
        .id = "studio/alpha", .hostName = "studio", .providerName = "Alpha", .status = "available"};
    for (std::int64_t index = 0; index < windows; ++index) {
        // Appended rather than "literal" + string: GCC 12 warns falsely about the latter at -O3.
        const std::string number = std::to_string(index);
        report.windows.push_back(oru::QuotaWindow{
            .id = std::string("w").append(number),
            .label = std::string("Window ").append(number),
            .usedPct = 10,
            .resetsAt = rfc3339.string(Date{Seconds{now}} +
                                       Seconds{0.02 * static_cast<double>(index + 1)})});
    }
    return oru::QuotaSnapshot{
        .updatedAt = publishedAt, .reports = {std::move(report)}, .hostCount = 1, .locale = "en"};
}

std::size_t heapInUse() {
    return mallinfo2().uordblks;
}

void BM_Timeline(benchmark::State& state) {
    const oru::QuotaSnapshot snapshot = snapshotWith(state.range(0));
    // Now, every reset, and the staleness moment.
    const auto expected = static_cast<std::size_t>(state.range(0)) + 2;
    std::size_t held = 0;
    {
        const std::size_t before = heapInUse();
        const auto timeline = oru::QuotaTimeline::timeline(snapshot, Date{Seconds{now}});
        held = heapInUse() - before;
        if (timeline.entries.size() != expected) {
            state.SkipWithError("the timeline does not have an entry for every reset");
            return;
        }
    }
    for (auto _ : state) {
        auto timeline = oru::QuotaTimeline::timeline(snapshot, Date{Seconds{now}});
        benchmark::DoNotOptimize(timeline);
    }
    state.counters["entries"] = static_cast<double>(expected);
    state.counters["heapBytesPerEntry"] = static_cast<double>(held) / static_cast<double>(expected);
    state.counters["timePerEntry"] =
        benchmark::Counter(static_cast<double>(expected) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_Timeline)
    ->ArgName("windows")
    ->Unit(benchmark::kMicrosecond)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000);

BENCHMARK_MAIN();
