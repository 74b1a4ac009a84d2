#pragma once

// Locales and languages, shaped like the platform's: a locale is named by an identifier (a
// BCP 47 language tag such as "fr-CA" or "zh-Hant"); one without locale data formats with
// default conventions. ICU supplies the data.

#include "platform/foundation/UserDirectories.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LanguageDirection { unknown, leftToRight, rightToLeft, topToBottom, bottomToTop };

struct Locale {
    std::string identifier;

    // The language part of the identifier: "fr" for "fr-CA", "zh" for "zh-Hant-TW".
    [[nodiscard]] std::string languageCode() const;

    // The direction in which the language's characters run: right to left for Arabic and
    // Hebrew, left to right for most others.
    [[nodiscard]] static LanguageDirection characterDirection(std::string_view languageCode);

    friend bool operator==(const Locale&, const Locale&) = default;
};

// A POSIX locale name as a language tag: "de_DE.UTF-8" becomes "de-DE", "sr_RS@latin" becomes
// "sr-Latn-RS". "C", "POSIX" and the empty name name no language.
std::optional<std::string> languageTag(std::string_view posixLocaleName);

// The user's preferred languages as language tags, most preferred first, in the order the
// gettext convention gives them: each entry of LANGUAGE (a colon-separated list), then the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty. Names that name no language
// are left out, and so are repetitions.
std::vector<std::string> preferredLanguages(const EnvironmentValues& environment);

}  // namespace platform
