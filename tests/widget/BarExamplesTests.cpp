// The README's lines for bars are the program's own: each command of its examples block runs on
// the snapshot its comment names, and writes exactly the lines shown under it.

#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "support/Documents.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace oru {
namespace {

// Where the block starts in the README, and how it ends.
constexpr std::string_view blockMarker = "<!-- The lines below are checked by BarExamplesTests.";
constexpr std::string_view fence = "```";

struct Example {
    std::vector<std::string> arguments;   // after the program's name
    std::optional<std::string> snapshot;  // the comment: which snapshot, when it changes
    std::string lines;                    // as shown, each ending in a line break
};

// The "$ oru-quota-widget ..." lines of the block, each with the lines under it.
std::vector<Example> examplesIn(const std::string& readme) {
    const auto marker = readme.find(blockMarker);
    if (marker == std::string::npos) return {};
    const auto open = readme.find(fence, marker);
    const auto start = readme.find('\n', open) + 1;
    const auto close = readme.find("\n" + std::string(fence), start);
    std::istringstream block(readme.substr(start, close + 1 - start));
    std::vector<Example> examples;
    for (std::string line; std::getline(block, line);) {
        if (!line.starts_with("$ oru-quota-widget ")) {
            if (!examples.empty()) examples.back().lines += line + "\n";
            continue;
        }
        Example example;
        std::string command = line.substr(std::string_view("$ oru-quota-widget ").size());
        if (const auto comment = command.find(" #"); comment != std::string::npos) {
            const auto name = command.find_first_not_of(' ', comment + 2);
            example.snapshot = command.substr(name);
            command.resize(comment);
        }
        std::istringstream words(command);
        for (std::string word; words >> word;) example.arguments.push_back(word);
        examples.push_back(std::move(example));
    }
    return examples;
}

std::string isoMoment(long long milliseconds) {
    return platform::ISO8601DateFormatter{}.string(
        platform::Date{platform::Seconds{static_cast<double>(milliseconds) / 1000.0}});
}

// Two accounts on the host studio: Alpha (plan Pro) with a 5-hour window 40 % used and a week
// 97 % used that resets in 2 hours 54 minutes (counted up to whole minutes), and Beta with a
// credit of 12.5 USD; published `age` milliseconds ago, in the language `locale`.
std::string twoAccounts(long long now, const std::string& locale, long long age = 0) {
    return R"({"updatedAt":)" + std::to_string(now - age) + R"(,"hostCount":1,"locale":")" +
           locale +
           R"(","reports":[{"id":"studio/alpha","hostName":"studio","providerName":"Alpha",)"
           R"("plan":"Pro","status":"available","balances":[],"windows":[)"
           R"({"id":"5h","label":"5 hours","usedPct":40},)"
           R"({"id":"week","label":"Week","usedPct":97,"resetsAt":")" +
           isoMoment(now + ((2 * 60 + 53) * 60 + 30) * 1000) +
           R"("}]},{"id":"studio/beta","hostName":"studio","providerName":"Beta",)"
           R"("status":"available","windows":[],"balances":[{"id":"credit","label":"Credit",)"
           R"("remaining":12.5,"unit":"usd"}]}]})";
}

// The snapshots the comments name; none: nothing published.
const std::map<std::string, std::function<std::optional<std::string>(long long now)>> snapshots = {
    {"two accounts", [](long long now) { return twoAccounts(now, "en"); }},
    {"the same, in Arabic", [](long long now) { return twoAccounts(now, "ar"); }},
    {"the same, published 3 hours and 10 minutes ago",
     [](long long now) { return twoAccounts(now, "en", (3 * 60 + 10) * 60 * 1000); }},
    {"nothing published yet", [](long long) { return std::nullopt; }},
};

// The marks that show as nothing, which the README leaves out: the isolates around values and
// the word joiners of polybar's lines.
std::string withoutInvisibleMarks(std::string text) {
    for (const std::string mark : {"\u2068", "\u2069", "\u2060"}) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
            text.erase(at, mark.size());
        }
    }
    return text;
}

TEST(BarExamples, TheReadmesLinesAreWhatTheProgramWrites) {
    const auto examples =
        examplesIn(testing::readFile(std::filesystem::path(ORU_SOURCE_DIR) / "README.md"));
    ASSERT_GE(examples.size(), 4U) << "no examples block in the README";
    ASSERT_TRUE(examples.front().snapshot.has_value()) << "the first example names no snapshot";

    testing::TemporaryDirectory directory;
    std::filesystem::create_directories(directory / "runtime");
    std::filesystem::permissions(directory / "runtime", std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> environment = {
        {"XDG_DATA_HOME", (directory / "data").string()},
        {"XDG_RUNTIME_DIR", (directory / "runtime").string()},
        {"HOME", (directory / "home").string()},
        {"LANG", "C.UTF-8"},
        {"TZ", "UTC"}};
    for (const Example& example : examples) {
        SCOPED_TRACE(::testing::PrintToString(example.arguments));
        if (example.snapshot) {
            const auto snapshot = snapshots.find(*example.snapshot);
            ASSERT_NE(snapshot, snapshots.end()) << "no snapshot named " << *example.snapshot;
            std::filesystem::remove_all(directory / "data");
            if (const auto document = snapshot->second(testing::millisecondsNow())) {
                const auto published =
                    testing::runProgram(ORU_BRIDGE_EXECUTABLE, {}, environment, *document);
                ASSERT_EQ(published.exitStatus, 0) << published.standardError;
            }
        }
        const auto written =
            testing::runProgram(ORU_WIDGET_EXECUTABLE, example.arguments, environment, {});
        EXPECT_EQ(written.exitStatus, 0) << written.standardError;
        EXPECT_EQ(withoutInvisibleMarks(written.standardOutput), example.lines);
    }
}

}  // namespace
}  // namespace oru
