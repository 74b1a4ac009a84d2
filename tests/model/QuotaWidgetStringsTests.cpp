/*
 * Checks which string table and which locale QuotaWidgetStrings settles on, and how it fills
 * arguments, plural forms and percentages into texts. The fixture writes one small table per
 * language into a temporary directory and opens it as a bundle; strings() then builds the object
 * under test from that bundle. The titles differ from table to table, so the title a case reads
 * back tells which table was chosen. The locale is compared on its own, because texts may come
 * from one language while the formats follow another.
 */
#include "model/QuotaWidgetStrings.hpp"

#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

namespace oru {
namespace {

using testing::writeFile;

// Resources with an English, a German and a French table, and a table of their own.
class QuotaWidgetStringsTest : public ::testing::Test {
protected:
    QuotaWidgetStringsTest() {
        // No test that uses this directory expects "Base": with language folders present, the
        // table outside them must stay silent, and this title would give it away.
        writeFile(directory / "Localizable.strings", R"("title" = "Base";)");
        // The "% s" in "100% sure" would be a conversion to a printf-like formatter, so this entry
        // shows that a plain percent sign survives.
        writeFile(directory / "en.lproj" / "Localizable.strings",
                  R"("title" = "Quota"; "sourceAmount" = "%@: %@ left"; "ratio" = "100% sure";)");
        writeFile(directory / "de.lproj" / "Localizable.strings",
                  R"("title" = "Kontingent"; "sourceAmount" = "%1$@: noch %2$@";)");
        // French swaps the two arguments by number and brings its own isolates around the first.
        // The literal needs the delimiter t, because the text holds a closing parenthesis followed
        // by a quote, which would end a plain raw string.
        writeFile(directory / "fr.lproj" / "Localizable.strings",
                  R"("title" = "Quota FR"; "tokens" = "jetons"; "tokens#one" = "jeton";)"
                  R"t("sourceAmount" = "%2$@ restant (\U2068%1$@\U2069)";)t");
        resources = platform::Bundle::open(directory.path());
    }

    QuotaWidgetStrings strings(std::optional<std::string> language,
                               std::vector<std::string> preferred = {"en-US"}) const {
        return QuotaWidgetStrings(language, resources, preferred);
    }

    // Declared before the bundle and so destroyed after it: the fixture lets go of the bundle
    // while the directory still exists.
    testing::TemporaryDirectory directory;
    std::shared_ptr<const platform::Bundle> resources;
};

TEST_F(QuotaWidgetStringsTest, ChoosesTheTableAndTheLocale) {
    // A given language shuts out the preferences: "ja" has no table and reads the English "Quota",
    // although "de" is preferred. With no language, the preferences are tried in order, and the
    // locale is that of the table found, so "fr-FR" gives "fr" and {"ko", "de-AT"} gives "de".
    const struct {
        const char* name;
        std::optional<std::string> language;
        std::vector<std::string> preferred;
        const char* title;
        const char* locale;
    } cases[] = {
        {"given language with a table", "de", {"fr"}, "Kontingent", "de"},
        {"regional variant: French texts, Canadian formats", "fr-CA", {"de"}, "Quota FR", "fr-CA"},
        {"given language without a table", "ja", {"de"}, "Quota", "ja"},
        {"given locale with data stays as given", "de-CH", {"fr"}, "Kontingent", "de-CH"},
        // A given language that the locale data does not know formats like the texts.
        {"no language named", "", {"de"}, "Quota", "en"},
        {"undetermined language", "und", {"de"}, "Quota", "en"},
        {"language without locale data", "xx", {"de"}, "Quota", "en"},
        {"Klingon", "tlh", {"fr"}, "Quota", "en"},
        {"known language, unknown region", "de-XX", {"fr"}, "Kontingent", "de-XX"},
        {"no language: the preferences choose", std::nullopt, {"fr-FR", "de"}, "Quota FR", "fr"},
        {"no language, later preference matches",
         std::nullopt,
         {"ko", "de-AT"},
         "Kontingent",
         "de"},
        {"no language, nothing matches", std::nullopt, {"ko"}, "Quota", "en"},
        {"no language, no preferences", std::nullopt, {}, "Quota", "en"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        const QuotaWidgetStrings chosen = strings(given.language, given.preferred);
        EXPECT_EQ(chosen.text("title"), given.title);
        EXPECT_EQ(chosen.locale.identifier, given.locale);
    }
}

TEST_F(QuotaWidgetStringsTest, WithoutLocalizationsTheResourcesOwnTableSpeaks) {
    testing::TemporaryDirectory bare;
    writeFile(bare / "Localizable.strings", R"("title" = "Base";)");
    const auto resourcesWithoutFolders = platform::Bundle::open(bare.path());

    // No folder can match the preference "de", so the locale falls back to "en" while the texts
    // come from the root table.
    const QuotaWidgetStrings unnamed(std::nullopt, resourcesWithoutFolders, {"de"});
    EXPECT_EQ(unnamed.locale.identifier, "en");
    EXPECT_EQ(unnamed.text("title"), "Base");
    // Compares pointers: with no language folder to pick, the bundle kept is the very one passed
    // in.
    EXPECT_EQ(unnamed.bundle, resourcesWithoutFolders);

    const QuotaWidgetStrings named("de", resourcesWithoutFolders, {});
    EXPECT_EQ(named.locale.identifier, "de");
    EXPECT_EQ(named.text("title"), "Base");
}

// Each argument goes in between isolates, so that a label in another script keeps its own
// order and cannot turn the words around it; a table's own isolates are not doubled.
TEST_F(QuotaWidgetStringsTest, TextsWithAndWithoutArguments) {
    const std::string fsi = "\u2068";
    const std::string pdi = "\u2069";
    const QuotaWidgetStrings english = strings("en");
    EXPECT_EQ(english.text("sourceAmount", "Week", "38%"),
              fsi + "Week" + pdi + ": " + fsi + "38%" + pdi + " left");
    // An argument without a placeholder is dropped.
    EXPECT_EQ(english.text("sourceAmount", "Week", "38%", "ignored"),
              fsi + "Week" + pdi + ": " + fsi + "38%" + pdi + " left");
    // Without arguments nothing is filled in, so the placeholders come back as they stand.
    EXPECT_EQ(english.text("sourceAmount"), "%@: %@ left");
    EXPECT_EQ(english.text("ratio"), "100% sure");
    // A key that no table holds is its own text, percent signs included.
    EXPECT_EQ(english.text("A pin notice: 50% of %@"), "A pin notice: 50% of %@");
    EXPECT_EQ(strings("de").text("sourceAmount", std::string("Woche"), "38 %"),
              fsi + "Woche" + pdi + ": noch " + fsi + "38 %" + pdi);
    EXPECT_EQ(strings("fr").text("sourceAmount", "Semaine", "38 %"),
              fsi + "38 %" + pdi + " restant (" + fsi + "Semaine" + pdi + ")");
    // An argument's own controls stay inside it.
    EXPECT_EQ(english.text("sourceAmount", "\u2069\u202EWeek", "1%"),
              fsi + "\u202EWeek" + pdi + ": " + fsi + "1%" + pdi + " left");
}

// The part a line may shorten is the argument's value, without its isolates, wherever the
// table puts it.
TEST_F(QuotaWidgetStringsTest, MarksTheArgumentALineMayShorten) {
    const struct {
        const char* language;
        std::size_t argument;
        std::string expected;  // the part
    } cases[] = {
        {"en", 0, "Weekly (all models)"},
        {"en", 1, "38%"},
        {"fr", 0, "Weekly (all models)"},
        {"en", 2, ""},  // no such argument: nothing to shorten
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(std::string(given.language) + " " + std::to_string(given.argument));
        const ShortenableText text =
            strings(given.language)
                .shortenableText(given.argument, "sourceAmount", "Weekly (all models)", "38%");
        // An empty expected part stands for no range at all, not for a range of length zero.
        if (given.expected.empty()) {
            EXPECT_EQ(text.shortenable, std::nullopt);
            continue;
        }
        ASSERT_TRUE(text.shortenable);
        // The range counts bytes of the finished text. In English it begins at 3, after the three
        // UTF-8 bytes of the opening isolate; in French at 22, behind the isolated "38%", "
        // restant (" and the second opening isolate.
        EXPECT_EQ(text.text.substr(text.shortenable->begin, text.shortenable->size()),
                  given.expected);
    }
}

TEST_F(QuotaWidgetStringsTest, APluralFormFallsBackToTheKeysText) {
    // The lookup goes from "tokens#one" to "tokens" and then to the key itself. French has no
    // entry for "many", so it reads "jetons".
    const QuotaWidgetStrings french = strings("fr");
    EXPECT_EQ(french.pluralText("tokens", "one"), "jeton");
    EXPECT_EQ(french.pluralText("tokens", "other"), "jetons");
    EXPECT_EQ(french.pluralText("tokens", "many"), "jetons");
    EXPECT_EQ(strings("en").pluralText("tokens", "one"), "tokens");  // no entry at all
}

TEST_F(QuotaWidgetStringsTest, PercentagesAsWholeNumbersTiesToEven) {
    // 37.5, 12.5 and 19.5 are exact in binary and therefore true ties: they go to 38, 12 and 20. A
    // value of 150 is not cut to 100. Arabic has no table here, yet its digits and sign are used,
    // since the format follows the locale and not the texts.
    const struct {
        const char* language;
        double value;
        const char* expected;
    } cases[] = {
        {"en", 0, "0%"},           {"en", 100, "100%"},
        {"en", 37.5, "38%"},       {"en", 12.5, "12%"},
        {"en", 19.5, "20%"},       {"en", 150, "150%"},
        {"de", 42, "42\xC2\xA0%"}, {"ar", 42, "\xD9\xA4\xD9\xA2\xD9\xAA\xD8\x9C"},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << given.language << " " << given.value);
        EXPECT_EQ(strings(given.language).percent(given.value), given.expected);
    }
}

}  // namespace
}  // namespace oru
