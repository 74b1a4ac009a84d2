#pragma once

// Locales and languages: the conventions the widget formats with, the direction it reads in,
// and the languages the user prefers. A locale is named by an identifier (a BCP 47 language
// tag such as "fr-CA" or "zh-Hant"; an ICU locale id such as "en_US" is read too); one without
// locale data formats with default conventions. ICU supplies the data.

#include "platform/foundation/UserDirectories.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform {

enum class LanguageDirection { unknown, leftToRight, rightToLeft, topToBottom, bottomToTop };

struct Locale {
    std::string identifier;

    // The language part of the identifier: "fr" for "fr-CA", "zh" for "zh-Hant-TW", "en" for
    // "en_US". Empty when the identifier names no language ("und", "") or is no locale name.
    [[nodiscard]] std::string languageCode() const;

    // Whether the locale data knows the identifier's language, so that it formats in that
    // language's conventions: true for "fr-CA", "de-XX" (German conventions) and "iw" (an old
    // name of Hebrew); false for "xx", "tlh" and identifiers that name no language. A locale
    // without such data formats with default conventions.
    [[nodiscard]] bool hasLanguageData() const;

    // The direction in which the language's characters run: right to left for Arabic and
    // Hebrew, left to right for most others. Unknown for an empty code and for a language that
    // ICU has no locale data for.
    [[nodiscard]] static LanguageDirection characterDirection(std::string_view languageCode);

    friend bool operator==(const Locale&, const Locale&) = default;
};

// A POSIX locale name, language[_territory][.codeset][@modifier], as a language tag in ICU's
// canonical form: "de_DE.UTF-8" becomes "de-DE", "sr_RS@latin" becomes "sr-Latn-RS" (the
// modifiers "latin", "cyrillic" and "devanagari" name scripts; others, such as "euro", are
// dropped). "C", "POSIX" (with any codeset) and the empty name name no language, and neither
// does a name that does not make a well-formed tag.
std::optional<std::string> languageTag(std::string_view posixLocaleName);

// The user's preferred languages as language tags, most preferred first, in the order the
// gettext convention gives them: each entry of LANGUAGE (a colon-separated list), then the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. Names that name no language
// are left out, and so are repetitions. Unlike gettext, which takes a locale setting of "C" as
// a request for untranslated messages, LANGUAGE counts whatever the locale settings name.
std::vector<std::string> preferredLanguages(const EnvironmentValues& environment);

}  // namespace oru::platform
