/*
 * Checks how Bundle::preferredLocalizations picks one of the available localizations for a user's
 * languages. Both lists are arguments, so each row is complete in itself. Preferences are tried in
 * order and the first that has an acceptable match wins; without one the answer is "en", or the
 * first available name if there is no "en".
 */
#include "platform/foundation/Bundle.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oru::platform {
namespace {

using Names = std::vector<std::string>;

TEST(PreferredLocalizations, ChoosesTheBestMatchOrFallsBack) {
    // There is no plain "pt" here, only a regional one.
    const Names european{"en", "de", "fr", "pt-BR"};
    // No name here carries a region, so "zh-TW", "zh-CN" and "zh-SG" can only be told apart by the
    // script that goes with the region: Hant for Taiwan, Hans for the other two.
    const Names chinese{"en", "zh-Hans", "zh-Hant"};
    // Languages that are close to one another, or written in the same script, side by side.
    const Names shipped{"en", "ar", "fa", "ur", "hi", "id", "cs", "pl", "da", "nb", "sv", "fi"};
    const struct {
        const char* name;
        // The order matters only for the fallback: {"fr", "de"} without a match gives "fr".
        Names available;
        // An earlier preference wins even with a looser match: "en-GB" takes "en-US" although
        // "de", the next one, would fit exactly. A match in another script doesn't count, so the
        // search moves on to the next preference.
        Names preferences;
        // One name, or none if nothing is available. It comes back as spelt in the available list:
        // "pt_BR" for the preference "pt-BR".
        Names chosen;
    } cases[] = {
        {"exact language", european, {"de"}, {"de"}},
        {"a region chooses its language", {"en", "fr"}, {"fr-CA"}, {"fr"}},
        {"a regional variant chooses the language's only localization",
         {"en", "pt-BR"},
         {"pt-PT"},
         {"pt-BR"}},
        {"an ICU locale id among the available names", {"en", "pt_BR"}, {"pt-BR"}, {"pt_BR"}},

        {"traditional Chinese by script", chinese, {"zh-Hant"}, {"zh-Hant"}},
        {"traditional Chinese by region", chinese, {"zh-TW"}, {"zh-Hant"}},
        {"simplified Chinese by region", chinese, {"zh-CN"}, {"zh-Hans"}},
        {"simplified Chinese of Singapore", chinese, {"zh-SG"}, {"zh-Hans"}},
        {"traditional never chooses simplified", {"en", "zh-Hans"}, {"zh-Hant"}, {"en"}},
        {"Taiwan never chooses simplified", {"en", "zh-Hans"}, {"zh-TW"}, {"en"}},
        // ICU alone would match Serbian in Latin letters with "sr", which is Cyrillic.
        {"a match in another script is refused", {"en", "sr"}, {"sr-Latn-RS"}, {"en"}},
        {"the next preference after a refused one", {"en", "sr", "de"}, {"sr-Latn", "de"}, {"de"}},
        {"Serbian in its own script", {"en", "sr", "sr-Latn"}, {"sr-Latn-RS"}, {"sr-Latn"}},

        {"Persian of Afghanistan", shipped, {"fa-AF"}, {"fa"}},
        {"Urdu of India", shipped, {"ur-IN"}, {"ur"}},
        {"Hindi of India", shipped, {"hi-IN"}, {"hi"}},
        {"Indonesian by its former code", shipped, {"in"}, {"id"}},
        {"Norwegian by its macrolanguage", shipped, {"no"}, {"nb"}},
        {"Norwegian Nynorsk chooses Bokm\u00E5l", shipped, {"nn-NO"}, {"nb"}},
        {"Czech, not Slovak", shipped, {"cs-CZ"}, {"cs"}},
        {"Danish, not Norwegian", shipped, {"da-DK"}, {"da"}},

        {"preference order", {"en", "de", "ja"}, {"ja", "de"}, {"ja"}},
        {"an unmatched preference is passed over", {"en", "de", "ja"}, {"qq", "de"}, {"de"}},
        {"a region-only difference beats a later preference",
         {"en-US", "de"},
         {"en-GB", "de"},
         {"en-US"}},

        {"no match gives en", european, {"xx"}, {"en"}},
        {"not a language tag gives en", european, {"klingon", "not a tag"}, {"en"}},
        {"no match without en gives the first", {"fr", "de"}, {"ja"}, {"fr"}},
        {"no preferences gives en", european, {}, {"en"}},
        {"no preferences without en gives the first", {"fr", "de"}, {}, {"fr"}},
        {"no match among names that are no localization", {"Base"}, {"de"}, {"Base"}},
        {"nothing available", {}, {"de"}, {}},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(Bundle::preferredLocalizations(given.available, given.preferences), given.chosen);
    }
}

}  // namespace
}  // namespace oru::platform
