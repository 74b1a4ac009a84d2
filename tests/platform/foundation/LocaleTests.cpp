/*
 * Checks how locale names in several spellings, language tags, ICU ids and POSIX names, are
 * brought down to languages, scripts and regions, and what ICU knows about them. A name without a
 * language is no error: depending on the function it gives an empty string, nullopt, false or
 * unknown. The preferred languages are worked out from values passed in a struct, so no test here
 * touches the process's environment.
 */
#include "platform/foundation/Locale.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace oru::platform {
namespace {

TEST(Locale, LanguageCodeIsTheLanguageSubtag) {
    const struct {
        const char* identifier;
        const char* languageCode;
    } cases[] = {
        {"fr-CA", "fr"},       {"zh-Hant-TW", "zh"},
        {"de", "de"},          {"en_US", "en"},  // an ICU locale id
        {"sr_RS@latin", "sr"},                   // an ICU locale id with a keyword
        {"und", ""},           {"", ""},
        {"en US", ""},  // neither a tag nor an id
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.identifier);
        EXPECT_EQ(Locale{given.identifier}.languageCode(), given.languageCode);
    }
}

// The parts come back in their standard form: case is mended, "kor" and "TWN" shrink to "ko" and
// "TW", and "zh-yue" becomes "yue". A part that isn't named is empty and is not inferred, so
// "zh_TW" gets no script.
TEST(Locale, LanguageSubtagsAreReadOnceForEveryForm) {
    using Subtags = LanguageSubtags;
    const struct {
        const char* identifier;
        // Without a language there is no result at all, even if a region is given, as in "und-TW".
        std::optional<Subtags> subtags;
    } cases[] = {
        {"zh-Hans", Subtags{"zh", "Hans", ""}},
        {"zh_TW", Subtags{"zh", "", "TW"}},  // an ICU locale id
        {"zh-Hant-HK", Subtags{"zh", "Hant", "HK"}},
        {"ZH-hant-hk", Subtags{"zh", "Hant", "HK"}},  // in the case a tag gives them
        {"ja", Subtags{"ja", "", ""}},
        {"sr-Latn", Subtags{"sr", "Latn", ""}},
        {"en-US", Subtags{"en", "", "US"}},
        {"es-419", Subtags{"es", "", "419"}},
        {"ja_JP.UTF-8", Subtags{"ja", "", "JP"}},    // a POSIX locale name: the codeset goes
        {"sr_RS@latin", Subtags{"sr", "", "RS"}},    // and a modifier names no script
        {"en-u-ca-gregory", Subtags{"en", "", ""}},  // "ca" is the calendar, not Canada
        {"zh-yue", Subtags{"yue", "", ""}},          // a deprecated tag of Cantonese
        {"kor", Subtags{"ko", "", ""}},              // the two-letter code of a language
        {"zh_TWN", Subtags{"zh", "", "TW"}},         // and of a region
        {"", std::nullopt},
        {"und", std::nullopt},
        {"und-TW", std::nullopt},
        {"C", std::nullopt},
        {"!!!", std::nullopt},
        {"en US", std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << given.identifier << '"');
        EXPECT_EQ(languageSubtags(given.identifier), given.subtags);
    }
}

// The language alone decides. An unknown region does no harm in "de-XX", and a known one doesn't
// help in "und-US". "root" is the name of ICU's fallback data and not a language.
TEST(Locale, HasLanguageDataWhenICUKnowsTheLanguage) {
    const struct {
        const char* identifier;
        bool known;
    } cases[] =
        {
            {"de", true},         {"fr-CA", true}, {"de-CH", true},
            {"de-XX", true},                        // an unknown region of a known language
            {"zh-Hant-TW", true}, {"en_US", true},  // an ICU locale id
            {"iw", true},                           // an old name of Hebrew
            {"xx", false},        {"tlh", false},  {"und", false},
            {"und-US", false},    {"root", false}, {"", false},
            {"en US", false},
        };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.identifier);
        EXPECT_EQ(Locale{given.identifier}.hasLanguageData(), given.known);
    }
}

// The third answer, unknown, keeps a language without data apart from one that really runs left to
// right. A region after the language changes nothing, so "ar-EG" answers as "ar" does.
TEST(Locale, CharacterDirectionComesFromTheLanguage) {
    using enum LanguageDirection;
    const struct {
        const char* languageCode;
        LanguageDirection direction;
    } cases[] = {
        {"ar", rightToLeft},
        {"he", rightToLeft},
        {"fa", rightToLeft},
        {"ur", rightToLeft},
        {"ar-EG", rightToLeft},
        {"en", leftToRight},
        {"de", leftToRight},
        {"ja", leftToRight},
        {"zh", leftToRight},
        // ICU has no data for these and would answer with its root locale's direction.
        {"xx", unknown},
        {"", unknown},
        {"!!", unknown},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.languageCode);
        EXPECT_EQ(Locale::characterDirection(given.languageCode), given.direction);
    }
}

// The codeset after the dot is dropped, while the modifier after "@" is turned into a script where
// it names one: "latin" gives Latn and "cyrillic" gives Cyrl, but "euro" gives nothing. This
// differs from languageSubtags above, which finds no script in the same "sr_RS@latin". "C" and
// "POSIX" name no language and so have no tag.
TEST(Locale, LanguageTagOfAPosixLocaleName) {
    const struct {
        const char* posixName;
        std::optional<std::string> tag;
    } cases[] = {
        {"de_DE.UTF-8", "de-DE"},
        {"fr_CA", "fr-CA"},
        {"sr_RS@latin", "sr-Latn-RS"},
        {"sr_RS.UTF-8@cyrillic", "sr-Cyrl-RS"},
        {"de_DE@euro", "de-DE"},
        {"pt_BR.utf8", "pt-BR"},
        {"en", "en"},
        {"iw_IL", "he-IL"},  // ICU's canonical form
        {"C", std::nullopt},
        {"POSIX", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"", std::nullopt},
        {".UTF-8", std::nullopt},
        {"en_", std::nullopt},
        {"de DE", std::nullopt},
        {"1234", std::nullopt},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << given.posixName << '"');
        EXPECT_EQ(languageTag(given.posixName), given.tag);
    }
}

// The entries of LANGUAGE come first, split at colons, and then one more: the first of LC_ALL,
// LC_MESSAGES and LANG that isn't empty. The search stops there even if that value is "C", so LANG
// is not asked after it. Repetitions are found by the finished tag: in the "de:fr:de_DE.UTF-8:de"
// row the second "de" and LANG's "de-DE" are dropped, while "de" and "de-DE" count as different.
TEST(Locale, PreferredLanguagesFollowTheGettextOrder) {
    using Tags = std::vector<std::string>;
    const struct {
        const char* name;
        // Members that a row leaves out count as unset, the same as empty ones.
        EnvironmentValues given;
        Tags languages;
    } cases[] = {
        {"LANGUAGE first, then LANG, empty entries skipped",
         {.language = "fr:de_DE:", .lang = "en_US.UTF-8"},
         Tags{"fr", "de-DE", "en-US"}},
        {"LC_ALL before LC_MESSAGES and LANG",
         {.lcAll = "it_IT", .lcMessages = "es_ES", .lang = "de_DE"},
         Tags{"it-IT"}},
        {"LC_MESSAGES before LANG", {.lcMessages = "es_ES", .lang = "de_DE"}, Tags{"es-ES"}},
        {"an empty setting counts as unset", {.lcAll = "", .lang = "de_DE"}, Tags{"de-DE"}},
        {"C in the first set one names nothing", {.lcAll = "C", .lang = "de_DE"}, Tags{}},
        {"repetitions dropped, first place kept",
         {.language = "de:fr:de_DE.UTF-8:de", .lang = "de_DE"},
         Tags{"de", "fr", "de-DE"}},
        {"names without a language skipped in LANGUAGE",
         {.language = "::C:pt_BR", .lang = "C.UTF-8"},
         Tags{"pt-BR"}},
        {"nothing set", {}, Tags{}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(preferredLanguages(given.given), given.languages);
    }
}

}  // namespace
}  // namespace oru::platform
