// Decoding one large snapshot document, against bare parses of the very same bytes.
//
// The document is exactly `documentSize` bytes of many reports, built in-process from a fixed
// seed so that every run measures the same input. Before anything is timed it is checked to be
// that size and to decode through the fast parser to the same snapshot the complete parser
// gives, so the decoder benchmarks measure the path a real document takes.

#include "model/SnapshotDecoder.hpp"

#include <benchmark/benchmark.h>
#include <simdjson.h>
#include <boost/json.hpp>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Builds one JSON text in memory, proves that it decodes, then times five ways of reading it.
// Reports are written field by field through small append helpers, with their varying values drawn
// from one seeded generator, so the order of the draws is part of the input. The finished text is
// a single static that the benchmarks only view. The check in main() must come before the runs: it
// builds that static and ends the process if the text would not measure the intended path.
constexpr std::size_t documentSize = 2'000'000;

// A small fixed-seed generator (splitmix64): the same sequence on every run and platform.
class Sequence {
public:
    // The seed is the whole state, so two sequences with the same seed give the same numbers in
    // the same order. Adding, removing or moving a draw shifts the values of all later ones.
    explicit Sequence(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next() {
        // The state moves by an odd step and wraps modulo 2^64, which is well defined for unsigned
        // integers, so it visits every 64-bit value before repeating. The lines below only
        // scramble a copy and leave the state alone.
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform enough in [0, bound) for a benchmark input.
    std::uint64_t below(std::uint64_t bound) { return next() % bound; }

private:
    std::uint64_t state_;
};

void appendNumber(std::string& out, std::int64_t value) {
    // Room to spare: the longest 64-bit integer takes 20 characters with its sign.
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    if (error != std::errc()) std::abort();
    // to_chars writes no terminating zero, so the end pointer it returns is what bounds the text.
    out.append(buffer.data(), end);
}

// Shortest text that reads back as the same double.
void appendNumber(std::string& out, double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    // The shortest form of a double fits 32 characters, so this guards against a later change of
    // the buffer rather than an expected failure.
    if (error != std::errc()) std::abort();
    out.append(buffer.data(), end);
}

// Writes the text between quotes as it stands. A quote, backslash or control character in it would
// make the document invalid JSON, so pass only plain text.
void appendString(std::string& out, std::string_view text) {
    out += '"';
    out += text;  // the generated texts need no escaping
    out += '"';
}

void appendKey(std::string& out, std::string_view key) {
    appendString(out, key);
    out += ':';
}

// An RFC 3339 date-time for `milliseconds` since 1970, in UTC or at a fixed offset, with or
// without a fraction of a second, so that the texts vary in shape as well as in value.
std::string dateTime(std::int64_t milliseconds, std::uint64_t shape) {
    using namespace std::chrono;
    // Bit 0 of the shape picks the offset and bit 1, below, the fraction. For 1,717,000,000,000
    // ms, shape 0 gives 2024-05-29T16:26:40Z and shape 3 gives 2024-05-29T18:26:40.000+02:00, the
    // same instant.
    const int offsetMinutes = (shape & 1U) != 0 ? 120 : 0;
    const sys_time<std::chrono::milliseconds> moment{std::chrono::milliseconds(milliseconds)};
    // The clock is moved by the offset before it is split into fields, because the text shows
    // local time and names the offset after it. Without this step the two offsets would name
    // different instants.
    const auto local = moment + minutes(offsetMinutes);
    // floor rounds towards the earlier day, so the time left over is never negative, even before
    // 1970.
    const auto day = floor<days>(local);
    const year_month_day date{day};
    const hh_mm_ss<std::chrono::milliseconds> time{local - day};

    std::array<char, 48> buffer{};
    int written = std::snprintf(
        buffer.data(), buffer.size(), "%04d-%02u-%02uT%02d:%02d:%02d",
        static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
        static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
        static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
    if (written <= 0) std::abort();
    std::string text(buffer.data(), static_cast<std::size_t>(written));
    if ((shape & 2U) != 0) {
        // The buffer can be reused here because the first part has already been copied into the
        // string.
        written = std::snprintf(buffer.data(), buffer.size(), ".%03d",
                                static_cast<int>(time.subseconds().count()));
        if (written <= 0) std::abort();
        text.append(buffer.data(), static_cast<std::size_t>(written));
    }
    text += offsetMinutes == 0 ? "Z" : "+02:00";
    return text;
}

constexpr std::int64_t publishedAt = 1'717'000'000'000;  // milliseconds since 1970

std::string report(std::size_t index, Sequence& random) {
    static constexpr std::array<std::string_view, 5> providers{"Alder", "Birch", "Cedar", "Dogwood",
                                                               "Elm"};
    static constexpr std::array<std::string_view, 4> plans{"Free", "Pro", "Team", "Enterprise"};
    static constexpr std::array<std::string_view, 3> units{"USD", "EUR", "credits"};

    // The provider changes with every report and the host with every fifth. Index 7 gives Birch on
    // workstation-1, and the pair repeats after 5 * 97 = 485 reports. The id therefore ends in the
    // index, which keeps it unique.
    const std::string_view provider = providers[index % providers.size()];
    const std::string host = "workstation-" + std::to_string(index / providers.size() % 97);
    // Up to one hour before publication. The reset and observation times below are counted from
    // this moment.
    const std::int64_t fetched = publishedAt - static_cast<std::int64_t>(random.below(3'600'000));

    std::string out;
    // Only a starting capacity, to spare regrowth; a longer report still fits.
    out.reserve(640);
    out += '{';
    appendKey(out, "id");
    appendString(out, host + "/" + std::string(provider) + "-" + std::to_string(index));
    out += ',';
    appendKey(out, "hostName");
    appendString(out, host);
    out += ',';
    appendKey(out, "providerName");
    appendString(out, provider);
    out += ',';
    appendKey(out, "plan");
    appendString(out, plans[random.below(plans.size())]);
    out += ',';
    appendKey(out, "status");
    // Mostly available, as in practice; now and then one that is not.
    appendString(out, random.below(10) == 0 ? "unavailable" : "available");
    out += ',';
    appendKey(out, "fetchedAt");
    appendString(out, dateTime(fetched, random.next()));
    out += ',';

    appendKey(out, "windows");
    out += "[{";
    appendKey(out, "id");
    appendString(out, "session");
    out += ',';
    appendKey(out, "label");
    appendString(out, "Session");
    out += ',';
    appendKey(out, "usedPct");
    // Hundredths of a percent from 0 to 100 inclusive, which is why the bound is 10,001: a draw of
    // 1,234 is written as 12.34 and one of 5,000 as 50.
    appendNumber(out, static_cast<double>(random.below(10'001)) / 100.0);
    out += ',';
    appendKey(out, "resetsAt");
    // Less than five hours after the fetch.
    appendString(out, dateTime(fetched + static_cast<std::int64_t>(random.below(18'000'000)),
                               random.next()));
    out += "},{";
    // Drawn once and kept, since both percentages below come from it and must add up to 100: 2,500
    // gives 25 used and 75 remaining. The session window above carries only the used share, so
    // both shapes of window occur.
    const std::uint64_t weeklyUsed = random.below(10'001);
    appendKey(out, "id");
    appendString(out, "weekly");
    out += ',';
    appendKey(out, "label");
    appendString(out, "Weekly");
    out += ',';
    appendKey(out, "usedPct");
    appendNumber(out, static_cast<double>(weeklyUsed) / 100.0);
    out += ',';
    appendKey(out, "remainingPct");
    appendNumber(out, static_cast<double>(10'000 - weeklyUsed) / 100.0);
    out += ',';
    appendKey(out, "resetsAt");
    // Less than seven days after the fetch.
    appendString(out, dateTime(fetched + static_cast<std::int64_t>(random.below(604'800'000)),
                               random.next()));
    out += "}],";

    appendKey(out, "balances");
    out += "[{";
    appendKey(out, "id");
    appendString(out, "credit");
    out += ',';
    appendKey(out, "label");
    appendString(out, "Credit");
    out += ',';
    appendKey(out, "remaining");
    appendNumber(out, static_cast<double>(random.below(5'000'000)) / 100.0);
    out += ',';
    appendKey(out, "unit");
    appendString(out, units[random.below(units.size())]);
    out += "}],";

    appendKey(out, "observedAt");
    // A plain integer of milliseconds, unlike the date texts above, and less than a minute after
    // the fetch.
    appendNumber(out, fetched + static_cast<std::int64_t>(random.below(60'000)));
    out += '}';
    return out;
}

struct Document {
    std::string bytes;
    std::size_t reportCount = 0;
};

// Reports are added while the closed document still fits; spaces after the top-level object
// then bring it to exactly `documentSize` bytes.
Document buildDocument() {
    std::string head;
    head += '{';
    appendKey(head, "updatedAt");
    appendNumber(head, publishedAt);
    head += ',';
    appendKey(head, "pinnedId");
    // This is the id that report() gives index 0, so the pinned report exists in the document.
    // Change the id format there and here together.
    appendString(head, "workstation-0/Alder-0");
    head += ',';
    appendKey(head, "reports");
    head += '[';

    // The tail is made before the loop because its length decides how many reports fit.
    std::string tail = "],";
    appendKey(tail, "hostCount");
    // The explicit type is needed: a plain 97 would convert equally well to either overload of
    // appendNumber, and the call would be ambiguous.
    appendNumber(tail, std::int64_t{97});
    tail += ',';
    appendKey(tail, "locale");
    appendString(tail, "en");
    tail += '}';

    Document document;
    document.bytes.reserve(documentSize);
    document.bytes = head;
    Sequence random(0x5eed'0f'5a'1105ULL);
    for (std::size_t index = 0;; ++index) {
        const std::string next = report(index, random);
        const std::size_t separator = index == 0 ? 0 : 1;
        // Tested before anything is appended, so after every round the text plus the tail is at
        // most documentSize. The first report that does not fit is dropped and ends the loop.
        if (document.bytes.size() + separator + next.size() + tail.size() > documentSize) break;
        if (separator != 0) document.bytes += ',';
        document.bytes += next;
        ++document.reportCount;
    }
    document.bytes += tail;
    // The subtraction cannot wrap, thanks to the test in the loop. The padding is shorter than the
    // dropped report with its comma, and JSON allows white space after the top-level value.
    document.bytes.append(documentSize - document.bytes.size(), ' ');
    return document;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "benchmark input rejected: %s\n", what);
    std::exit(EXIT_FAILURE);
}

const Document& document() {
    // Built on the first call and kept until the process exits, so the views the benchmarks take
    // of its bytes stay valid.
    static const Document built = buildDocument();
    return built;
}

// Checked once, before any timing, in every build type.
void checkDocument() {
    const Document& built = document();
    if (built.bytes.size() != documentSize) fail("the document is not exactly 2,000,000 bytes");
    // Also catches a document whose reports have grown so large that few or none fit.
    if (built.reportCount < 1000) fail("the document holds too few reports");

    auto decoded = oru::decodeSnapshot(built.bytes);
    if (!decoded) fail("decodeSnapshot rejects the document");
    if (decoded->reports.size() != built.reportCount) fail("decodeSnapshot lost reports");

    auto fast = oru::detail::decodeWithFastParser(built.bytes);
    if (!fast)
        fail("the fast parser refuses the document, so decodeSnapshot is not on its fast path");
    auto complete = oru::detail::decodeWithCompleteParser(built.bytes);
    if (!complete) fail("the complete parser rejects the document");
    // The fast result is wrapped twice, the outer layer telling whether that parser took the
    // document at all, hence two dereferences against one.
    if (!(**fast == *complete)) fail("the two parsers read the document differently");

    // Sent to stderr to keep it out of the benchmark results on stdout.
    std::fprintf(stderr, "snapshot document: %zu bytes, %zu reports\n", built.bytes.size(),
                 built.reportCount);
}

void finish(benchmark::State& state) {
    // The throughput counts the padding spaces too, as each parser is handed all the bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(document().bytes.size()));
    state.counters["reports"] = static_cast<double>(document().reportCount);
}

void BM_DecodeSnapshot(benchmark::State& state) {
    // Taken outside the loop, so that fetching the document is not timed.
    const std::string_view bytes = document().bytes;
    for (auto _ : state) {
        // The result dies at the end of each round, so the time includes freeing the snapshot as
        // well as building it.
        auto decoded = oru::decodeSnapshot(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    finish(state);
}

void BM_DecodeWithCompleteParser(benchmark::State& state) {
    const std::string_view bytes = document().bytes;
    for (auto _ : state) {
        auto decoded = oru::detail::decodeWithCompleteParser(bytes);
        benchmark::DoNotOptimize(decoded);
    }
    finish(state);
}

// The parser is made once and its buffers reused: the bare parse at its cheapest.
void BM_SimdjsonParse_ParserOutsideLoop(benchmark::State& state) {
    const std::string_view bytes = document().bytes;
    simdjson::dom::parser parser;
    for (auto _ : state) {
        // The element points into the parser's own memory and is valid only until the next parse,
        // so it must not be kept across rounds.
        simdjson::dom::element root;
        auto error = parser.parse(bytes.data(), bytes.size()).get(root);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(root);
    }
    finish(state);
}

// A parser per document, as the decoder does: its buffers are allocated on every parse.
void BM_SimdjsonParse_ParserInLoop(benchmark::State& state) {
    const std::string_view bytes = document().bytes;
    for (auto _ : state) {
        // Declared before the element that points into it. Its destruction is timed as well, which
        // is part of the difference from the benchmark above.
        simdjson::dom::parser parser;
        simdjson::dom::element root;
        auto error = parser.parse(bytes.data(), bytes.size()).get(root);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(root);
    }
    finish(state);
}

void BM_BoostJsonParse(benchmark::State& state) {
    const std::string_view bytes = document().bytes;
    for (auto _ : state) {
        // Must outlive the value, whose memory comes from it, so it is declared first and
        // destroyed last. It hands out memory in growing blocks and releases them together, and
        // being inside the loop it starts empty on every round.
        boost::json::monotonic_resource resource;
        boost::json::error_code error;
        // The overload taking an error code reports a syntax error there instead of throwing.
        boost::json::value value = boost::json::parse(
            boost::json::string_view(bytes.data(), bytes.size()), error, &resource);
        benchmark::DoNotOptimize(error);
        benchmark::DoNotOptimize(value);
    }
    finish(state);
}

}  // namespace

BENCHMARK(BM_DecodeSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWithCompleteParser)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonParse_ParserOutsideLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimdjsonParse_ParserInLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BoostJsonParse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Removes the flags it knows from argv, so whatever is left for the next line is unrecognized.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
    checkDocument();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return EXIT_SUCCESS;
}
