// The widget's string tables: every localization holds every key the widget looks up, each
// text with exactly the placeholders its key is formatted with, and nothing else but the plural
// forms of the balance units its language needs.

#include "platform/foundation/StringsTable.hpp"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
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

// The units counted with a number, whose text may have a form for each plural category of the
// amount: "tokens#one" beside "tokens". The currency codes have none.
constexpr std::array<std::string_view, 3> countedUnitKeys{"tokens", "credits", "requests"};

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

// The plural categories of a localization's language, as ICU names them ("one", "few", …).
std::set<std::string> pluralCategories(const std::string& localization) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(localization, status);
    const std::unique_ptr<icu::PluralRules> rules{icu::PluralRules::forLocale(locale, status)};
    if (U_FAILURE(status)) return {};
    const std::unique_ptr<icu::StringEnumeration> keywords{rules->getKeywords(status)};
    std::set<std::string> categories;
    if (U_FAILURE(status)) return categories;
    while (const char* keyword = keywords->next(nullptr, status)) categories.insert(keyword);
    return categories;
}

// Whether a key holding "#" is the form of a counted unit for one of the language's plural
// categories, such as "tokens#few" in Russian: the widget looks nothing else up.
bool isPluralForm(std::string_view key, const std::set<std::string>& categories) {
    const std::size_t hash = key.find('#');
    if (hash == std::string_view::npos) return false;
    const std::string_view unit = key.substr(0, hash);
    const std::string category{key.substr(hash + 1)};
    return std::ranges::find(countedUnitKeys, unit) != countedUnitKeys.end() &&
           categories.contains(category);
}

TEST(StringTables, PluralFormsAreOnlyForCountedUnitsInTheLanguagesCategories) {
    const struct {
        std::string_view key;
        std::string localization;
        bool accepted;
    } cases[] = {
        {"tokens#one", "en", true},
        {"requests#other", "en", true},
        {"credits#few", "ru", true},
        {"credits#many", "pt-BR", true},
        {"tokens#zero", "ar", true},
        {"tokens#two", "ar", true},
        {"tokens#two", "he", true},
        // Categories the language does not have.
        {"credits#few", "en", false},
        {"tokens#two", "fr", false},
        {"tokens#one", "ja", false},
        // Keys without plural forms: a currency code, a text.
        {"eur#one", "en", false},
        {"widgetName#one", "en", false},
        // Not a key and a category.
        {"tokens#One", "en", false},
        {"tokens#", "en", false},
        {"#one", "en", false},
        {"tokens#one#one", "en", false},
        {"tokens #one", "en", false},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.key << " in " << given.localization);
        EXPECT_EQ(isPluralForm(given.key, pluralCategories(given.localization)), given.accepted);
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

// A localization's table, or none when it is missing or not well formed.
std::optional<platform::StringsTable> tableOf(const std::string& localization) {
    std::ifstream file(resourcesDirectory / (localization + ".lproj") / "Localizable.strings",
                       std::ios::binary);
    if (!file.is_open()) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return platform::parseStringsTable(bytes);
}

void expectCompleteTable(const std::string& localization) {
    const std::optional<platform::StringsTable> table = tableOf(localization);
    ASSERT_TRUE(table.has_value()) << "no well-formed Localizable.strings";

    // The plain keys are exactly those looked up; a plural form holds a word, never an argument.
    const std::set<std::string> categories = pluralCategories(localization);
    std::set<std::string_view> expectedKeySet;
    for (const ExpectedKey& expected : expectedKeys) expectedKeySet.insert(expected.key);
    std::set<std::string_view> keys;
    for (const auto& [key, text] : *table) {
        if (key.find('#') == std::string::npos) {
            keys.insert(key);
            continue;
        }
        SCOPED_TRACE(key);
        EXPECT_TRUE(isPluralForm(key, categories)) << "no plural form of the language";
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(objectPlaceholderCount(text), 0u) << text;
    }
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
        expectCompleteTable(localization);
    }
}

// Whether every colon, semicolon, exclamation and question mark in a French text follows a
// narrow no-break space, the one space French sets before them.
bool spacedAsFrench(std::string_view text) {
    constexpr std::string_view narrowNoBreakSpace = "\u202F";
    for (std::size_t at = text.find_first_of(":;!?"); at != std::string_view::npos;
         at = text.find_first_of(":;!?", at + 1)) {
        if (!text.substr(0, at).ends_with(narrowNoBreakSpace)) return false;
    }
    return true;
}

// Whether a Chinese text keeps a space between Han characters and Latin letters, digits or an
// argument (which may hold either, such as "5 hours" or a date).
bool spacedAsChinese(std::string_view text) {
    std::string arguments;  // the text with each argument as one Latin letter
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '%') {
            const std::size_t end = text.find_first_not_of("0123456789$", at + 1);
            if (end != std::string_view::npos && text[end] == '@') {
                arguments += 'A';
                at = end + 1;
                continue;
            }
        }
        arguments += text[at++];
    }
    enum class Kind { han, latin, other };
    const icu::UnicodeString characters = icu::UnicodeString::fromUTF8(arguments);
    Kind previous = Kind::other;
    for (int32_t at = 0; at < characters.length(); at = characters.moveIndex32(at, 1)) {
        const UChar32 character = characters.char32At(at);
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(character, &status);
        const Kind kind = script == USCRIPT_HAN                             ? Kind::han
                          : script == USCRIPT_LATIN || u_isdigit(character) ? Kind::latin
                                                                            : Kind::other;
        if ((previous == Kind::han && kind == Kind::latin) ||
            (previous == Kind::latin && kind == Kind::han)) {
            return false;
        }
        previous = kind;
    }
    return true;
}

using SpacingRule = bool (*)(std::string_view);

TEST(StringTables, SpacingRulesFindMissingAndWrongSpaces) {
    const struct {
        SpacingRule rule;
        std::string_view text;
        bool spaced;
    } cases[] = {
        {spacedAsFrench, "R\u00E9init.\u202F: %@", true},
        {spacedAsFrench, "Pr\u00EAt\u202F? Oui\u202F!", true},
        {spacedAsFrench, "Quitter", true},
        {spacedAsFrench, "R\u00E9init.\u00A0: %@", false},  // a full no-break space
        {spacedAsFrench, "%1$@ : %2$@", false},
        {spacedAsFrench, "%1$@: %2$@", false},
        {spacedAsChinese, "%@ \u989D\u5EA6\u5269\u4F59", true},        // %@ 额度剩余
        {spacedAsChinese, "\u5269\u4F59 %2$@\uFF08%1$@\uFF09", true},  // 剩余 %2$@（%1$@）
        {spacedAsChinese, "%1$@\uFF1A%2$@", true},                     // %1$@：%2$@
        {spacedAsChinese, "%@\u989D\u5EA6\u5269\u4F59", false},        // %@额度剩余
        {spacedAsChinese, "\u5DF2\u7528%@", false},                    // 已用%@
        {spacedAsChinese, "%1$@\u91CD\u7F6E\uFF08%2$@\u540E\uFF09", false},  // %1$@重置（%2$@后）
        {spacedAsChinese, "Oru\u989D\u5EA6", false},                         // Oru额度
        {spacedAsChinese, "5\u5C0F\u65F6", false},                           // 5小时
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.text);
        EXPECT_EQ(given.rule(given.text), given.spaced);
    }
}

TEST(StringTables, SpaceAsTheirLanguagesSetIt) {
    const std::pair<std::string, SpacingRule> rules[] = {
        {"fr", spacedAsFrench}, {"zh-Hans", spacedAsChinese}, {"zh-Hant", spacedAsChinese}};
    for (const auto& [localization, rule] : rules) {
        SCOPED_TRACE(localization);
        const std::optional<platform::StringsTable> table = tableOf(localization);
        ASSERT_TRUE(table.has_value());
        for (const auto& [key, text] : *table) EXPECT_TRUE(rule(text)) << key << ": " << text;
    }
}

}  // namespace
}  // namespace oru
