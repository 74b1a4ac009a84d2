#pragma once

// The ICU locale that a locale identifier names, for choosing the widget's localization and
// formatting its percentages, numbers and dates.

#include <unicode/locid.h>
#include <unicode/ures.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace oru::platform {

// The identifier read as a language tag ("zh-Hant-TW"), else as an ICU locale id ("en_US",
// "sr_RS@latin", a form older names and folder names take). None when it is neither or names
// no language (a language subtag of 2 to 8 letters).
inline std::optional<icu::Locale> icuLocale(std::string_view identifier) {
    if (identifier.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max()) ||
        identifier.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(
        icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())), status);
    if (U_FAILURE(status)) locale = icu::Locale(std::string(identifier).c_str());
    const std::string_view language = locale.getLanguage();
    const bool namesLanguage =
        language.size() >= 2 && language.size() <= 8 &&
        std::ranges::all_of(language, [](char c) { return c >= 'a' && c <= 'z'; });
    if (locale.isBogus() || !namesLanguage) return std::nullopt;
    return locale;
}

// Whether ICU's locale data knows the locale's language: the locale's own data or that of a
// parent other than the root ("de" for "de-XX"), or of the language it is an old name for ("he"
// for "iw"). ICU looks up a locale without such data in the process's default locale (from
// LANG) and then in the root; it reports both with the same warning.
inline bool hasLanguageData(const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    UResourceBundle* bundle = ures_open(nullptr, locale.getName(), &status);
    bool known = U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING;
    if (known) {
        const char* actual = ures_getLocaleByType(bundle, ULOC_ACTUAL_LOCALE, &status);
        known = U_SUCCESS(status) && actual != nullptr && std::string_view(actual) != "root";
    }
    ures_close(bundle);
    return known;
}

}  // namespace oru::platform
