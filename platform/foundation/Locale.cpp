#include "platform/foundation/Locale.hpp"

#include "platform/foundation/IcuLocale.hpp"

#include <unicode/locid.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <utility>

namespace oru::platform {
namespace {

// Empty (no language) or two to eight ASCII letters: the shape of a language subtag. ICU takes
// almost anything as the language of a locale id, "en us" included.
// The script subtag that a POSIX locale modifier stands for, such as "Latn" for "@latin";
// empty for modifiers that name no script ("@euro").
std::string_view scriptOfModifier(std::string_view modifier) {
    if (modifier == "latin") return "Latn";
    if (modifier == "cyrillic") return "Cyrl";
    if (modifier == "devanagari") return "Deva";
    return {};
}

}  // namespace

std::optional<LanguageSubtags> languageSubtags(std::string_view identifier) {
    const auto locale = icuLocale(identifier);
    if (!locale) return std::nullopt;
    return LanguageSubtags{locale->getLanguage(), locale->getScript(), locale->getCountry()};
}

std::string Locale::languageCode() const {
    auto subtags = languageSubtags(identifier);
    return subtags ? std::move(subtags->language) : std::string();
}

bool Locale::hasLanguageData() const {
    const auto locale = icuLocale(identifier);
    return locale && platform::hasLanguageData(*locale);
}

LanguageDirection Locale::characterDirection(std::string_view languageCode) {
    const auto locale = icuLocale(languageCode);
    if (!locale) return LanguageDirection::unknown;

    UErrorCode status = U_ZERO_ERROR;
    const ULayoutType layout = uloc_getCharacterOrientation(locale->getName(), &status);
    // ICU answers for a language it has no data for with its root locale's direction, left to
    // right, and warns that it did. That answer says nothing about the language (Dhivehi,
    // which runs right to left, gets it too), so it counts as unknown.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING) return LanguageDirection::unknown;
    switch (layout) {
        case ULOC_LAYOUT_LTR: return LanguageDirection::leftToRight;
        case ULOC_LAYOUT_RTL: return LanguageDirection::rightToLeft;
        case ULOC_LAYOUT_TTB: return LanguageDirection::topToBottom;
        case ULOC_LAYOUT_BTT: return LanguageDirection::bottomToTop;
        case ULOC_LAYOUT_UNKNOWN: break;
    }
    return LanguageDirection::unknown;
}

std::optional<std::string> languageTag(std::string_view posixLocaleName) {
    // language[_territory][.codeset][@modifier]
    std::string_view name = posixLocaleName;
    std::string_view modifier;
    if (const auto at = name.find('@'); at != std::string_view::npos) {
        modifier = name.substr(at + 1);
        name = name.substr(0, at);
    }
    if (const auto dot = name.find('.'); dot != std::string_view::npos) name = name.substr(0, dot);
    if (name.empty() || name == "C" || name == "POSIX") return std::nullopt;

    const auto underscore = name.find('_');
    std::string tag(name.substr(0, underscore));
    if (const std::string_view script = scriptOfModifier(modifier); !script.empty()) {
        tag += '-';
        tag += script;
    }
    if (underscore != std::string_view::npos) {
        std::string rest(name.substr(underscore + 1));
        std::ranges::replace(rest, '_', '-');
        tag += '-';
        tag += rest;
    }

    // Whatever the name held, only a well-formed tag that names a language comes out, in ICU's
    // canonical form ("iw_IL" gives "he-IL"), so that equal languages compare equal.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    if (U_FAILURE(status) || locale.isBogus() || *locale.getLanguage() == '\0') {
        return std::nullopt;
    }
    std::string canonical = locale.toLanguageTag<std::string>(status);
    if (U_FAILURE(status) || canonical.empty()) return std::nullopt;
    return canonical;
}

std::vector<std::string> preferredLanguages(const EnvironmentValues& environment) {
    std::vector<std::string> languages;
    const auto add = [&languages](std::string_view posixLocaleName) {
        auto tag = languageTag(posixLocaleName);
        if (tag && std::ranges::find(languages, *tag) == languages.end()) {
            languages.push_back(std::move(*tag));
        }
    };

    if (environment.language) {
        std::string_view list = *environment.language;
        while (!list.empty()) {
            const auto colon = list.find(':');
            add(list.substr(0, colon));  // an empty entry names no language
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    // Only the first of these that is set counts, even when it names no language: LC_ALL=C
    // asks for untranslated messages whatever LANG says.
    for (const auto* setting : {&environment.lcAll, &environment.lcMessages, &environment.lang}) {
        if (*setting && !(*setting)->empty()) {
            add(**setting);
            break;
        }
    }
    return languages;
}

}  // namespace oru::platform
