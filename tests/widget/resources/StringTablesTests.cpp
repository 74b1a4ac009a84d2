// The widget's string tables: every localization holds every key the widget looks up, each
// text with exactly the placeholders its key is formatted with, and nothing else.

#include "platform/foundation/StringsTable.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace oru {
namespace {

namespace fs = std::filesystem;

struct ExpectedKey {
    std::string_view key;
    std::size_t argumentCount;
};

// Every key the widget looks up, with the number of arguments it formats the text with.
constexpr std::array<ExpectedKey, 38> expectedKeys{{
    {"widgetName", 0},
    {"widgetDescription", 0},
    {"ORU", 0},
    {"—", 0},
    {"title", 0},
    {"stale", 0},
    {"unavailable", 0},
    {"sourceRemaining", 1},
    {"remainingUnknown", 0},
    {"resetsAt", 1},
    {"waiting", 0},
    {"sourceAmount", 2},
    {"balanceUnknown", 0},
    {"noQuota", 0},
    {"openPanel", 0},
    {"openQuota", 0},
    {"tokens", 0},
    {"credits", 0},
    {"requests", 0},
    {"eur", 0},
    {"gbp", 0},
    {"jpy", 0},
    {"summaryShare", 2},
    {"summaryState", 2},
    {"summaryWindow", 3},
    {"usedFigure", 1},
    {"sourceUsed", 2},
    {"resetsIn", 1},
    {"resetsAtIn", 2},
    {"updatedAgo", 1},
    {"updatedNow", 0},
    {"detailBalance", 2},
    {"alertLeft", 3},
    {"alertUsedUp", 2},
    {"alertRenewed", 2},
    {"alertFresh", 0},
    {"openUsagePage", 0},
    {"quitService", 0},
}};

const std::set<std::string> shippedLocalizations{
    "en", "de", "fr", "es",      "it",      "pt-BR", "nl", "sv", "pl", "ru", "uk",
    "tr", "ja", "ko", "zh-Hans", "zh-Hant", "ar",    "he", "fa", "ur", "hi", "id",
    "vi", "th", "cs", "el",      "hu",      "ro",    "da", "nb", "fi",
};

const fs::path resourcesDirectory{ORU_WIDGET_RESOURCES_DIR};

// The number of object placeholders in a text: either all "%@", or all positional "%<n>$@"
// numbered 1 to n, each once. None when the text holds any other "%" (a lone one, "%%", "%d"),
// repeats or skips a position, or mixes the two kinds.
std::optional<std::size_t> objectPlaceholderCount(std::string_view text) {
    std::size_t sequential = 0;
    std::set<std::size_t> positions;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', at)) {
        ++at;
        if (at < text.size() && text[at] == '@') {
            ++sequential;
            ++at;
            continue;
        }
        std::size_t position = 0;
        const std::size_t digits = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' &&
               at - digits < 3) {  // up to 999
            position = position * 10 + static_cast<std::size_t>(text[at] - '0');
            ++at;
        }
        if (at == digits || position == 0 || text.substr(at, 2) != "$@") return std::nullopt;
        at += 2;
        if (!positions.insert(position).second) return std::nullopt;
    }
    if (positions.empty()) return sequential;
    if (sequential > 0 || *positions.rbegin() != positions.size()) return std::nullopt;
    return positions.size();
}

TEST(StringTables, PlaceholderCountAcceptsOnlyObjectPlaceholders) {
    const struct {
        std::string_view text;
        std::optional<std::size_t> count;
    } cases[] = {
        {"No quota", 0},
        {"%@ remaining", 1},
        {"%@: %@ left", 2},
        {"%2$@ : %1$@", 2},
        {"%1$@%2$@", 2},
        {"50% left", std::nullopt},
        {"100%%", std::nullopt},
        {"%@ of %d", std::nullopt},
        {"ends with %", std::nullopt},
        {"%1$@ %1$@", std::nullopt},
        {"%2$@", std::nullopt},
        {"%0$@", std::nullopt},
        {"%1$d", std::nullopt},
        {"%1@", std::nullopt},
        {"%@ %2$@", std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.text);
        EXPECT_EQ(objectPlaceholderCount(given.text), given.count);
    }
}

// The names of the localization folders in the widget's resources, without ".lproj".
std::set<std::string> localizationFolders() {
    std::set<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(resourcesDirectory)) {
        if (entry.is_directory() && entry.path().extension() == ".lproj") {
            found.insert(entry.path().stem().string());
        }
    }
    return found;
}

TEST(StringTables, ShipExactlyTheWidgetsLocalizations) {
    EXPECT_EQ(localizationFolders(), shippedLocalizations);
}

void expectCompleteTable(const fs::path& folder) {
    std::ifstream file(folder / "Localizable.strings", std::ios::binary);
    ASSERT_TRUE(file.is_open()) << "no Localizable.strings";
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::optional<platform::StringsTable> table = platform::parseStringsTable(bytes);
    ASSERT_TRUE(table.has_value()) << "not a well-formed string table";

    std::set<std::string_view> expectedKeySet;
    for (const ExpectedKey& expected : expectedKeys) expectedKeySet.insert(expected.key);
    std::set<std::string_view> keys;
    for (const auto& entry : *table) keys.insert(entry.first);
    EXPECT_EQ(keys, expectedKeySet);

    for (const ExpectedKey& expected : expectedKeys) {
        SCOPED_TRACE(expected.key);
        const auto found = table->find(expected.key);
        if (found == table->end()) continue;  // reported with the key sets above
        EXPECT_FALSE(found->second.empty());
        EXPECT_EQ(objectPlaceholderCount(found->second), expected.argumentCount) << found->second;
    }

    // Texts that every language writes alike: the dash, the brand and the currency codes.
    const std::pair<std::string_view, std::string_view> sameEverywhere[] = {
        {"—", "—"}, {"ORU", "ORU"}, {"eur", "EUR"}, {"gbp", "GBP"}, {"jpy", "JPY"}};
    for (const auto& [key, text] : sameEverywhere) {
        const auto found = table->find(key);
        if (found != table->end()) {
            EXPECT_EQ(found->second, text) << key;
        }
    }
}

TEST(StringTables, HoldEveryKeyWithTheArgumentsItIsFormattedWith) {
    std::set<std::string_view> listed;
    for (const ExpectedKey& expected : expectedKeys) {
        EXPECT_TRUE(listed.insert(expected.key).second) << expected.key << " is listed twice";
    }

    const std::set<std::string> folders = localizationFolders();
    EXPECT_FALSE(folders.empty());
    for (const std::string& localization : folders) {
        SCOPED_TRACE(localization);
        expectCompleteTable(resourcesDirectory / (localization + ".lproj"));
    }
}

}  // namespace
}  // namespace oru
