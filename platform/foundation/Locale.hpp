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

// The subtags of a locale identifier that say which language it is and how and where it is
// written, in the case a language tag gives them.
struct LanguageSubtags {
    std::string language;  // lowercase: "zh"
    std::string script;    // title case: "Hant"; empty when the identifier names none
    std::string region;    // uppercase or digits: "TW", "419"; empty when none

    friend bool operator==(const LanguageSubtags&, const LanguageSubtags&) = default;
};

// The language, script and region of a locale identifier, read as a language tag ("zh-Hant-TW")
// or else as an ICU locale id ("zh_TW", "ja_JP.UTF-8"), as ICU reads them: deprecated and
// three-letter language codes that have a modern two-letter one are replaced ("zh-yue" is
// "yue", "eng" is "en"), and extensions, variants and keywords are left out. None when the
// identifier names no language ("und", "", "en US").
std::optional<LanguageSubtags> languageSubtags(std::string_view identifier);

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
