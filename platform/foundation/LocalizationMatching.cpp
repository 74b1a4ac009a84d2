#include "platform/foundation/LocalizationMatching.hpp"

#include "platform/foundation/IcuLocale.hpp"

#include <unicode/localematcher.h>
#include <unicode/locid.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace oru::platform {
namespace {

// The script the locale is written in, explicit or the most likely one for its language and
// region ("Hant" for "zh-TW"); empty when ICU knows none.
std::string likelyScript(const icu::Locale& locale) {
    icu::Locale maximized(locale);
    UErrorCode status = U_ZERO_ERROR;
    maximized.addLikelySubtags(status);
    if (U_FAILURE(status)) return locale.getScript();
    return maximized.getScript();
}

// When nothing matches: "en" if available, else the first available localization.
std::vector<std::string> fallback(const std::vector<std::string>& available) {
    if (available.empty()) return {};
    if (std::ranges::find(available, "en") != available.end()) return {"en"};
    return {available.front()};
}

}  // namespace

std::vector<std::string> preferredLocalizations(const std::vector<std::string>& available,
                                                const std::vector<std::string>& preferences) {
    // Names that are no locale cannot match; they stay available for the fallback.
    std::vector<icu::Locale> supported;
    std::vector<std::size_t> availableIndex;  // of each supported locale
    for (std::size_t i = 0; i < available.size(); ++i) {
        if (auto locale = icuLocale(available[i])) {
            supported.push_back(std::move(*locale));
            availableIndex.push_back(i);
        }
    }
    std::vector<icu::Locale> desired;
    for (const auto& preference : preferences) {
        if (auto locale = icuLocale(preference)) desired.push_back(std::move(*locale));
    }
    if (supported.empty() || desired.empty()) return fallback(available);

    // Without a default locale the matcher reports "no match" as a negative index rather than
    // answering with its first supported locale.
    UErrorCode status = U_ZERO_ERROR;
    const icu::LocaleMatcher matcher = icu::LocaleMatcher::Builder()
                                           .setSupportedLocales(supported.begin(), supported.end())
                                           .setNoDefaultLocale()
                                           .build(status);
    if (U_FAILURE(status)) return fallback(available);

    // The matcher weighs all preferences at once: a later preference that matches exactly can
    // win over an earlier one that only matches a related language ("nn" chooses "nb"), never
    // over one that differs in region only.
    //
    // Its thresholds let some languages match across scripts (Serbian in Latin letters chooses
    // "sr", which is written in Cyrillic), though a reader of one script need not read the
    // other. A preference whose best match is in another script is therefore left out and the
    // rest are matched again.
    while (!desired.empty()) {
        using DesiredIterator = std::vector<icu::Locale>::const_iterator;
        icu::Locale::RangeIterator<DesiredIterator> range(desired.cbegin(), desired.cend());
        const icu::LocaleMatcher::Result result = matcher.getBestMatchResult(range, status);
        if (U_FAILURE(status) || result.getSupportedIndex() < 0 || result.getDesiredIndex() < 0) {
            break;
        }
        const auto supportedIndex = static_cast<std::size_t>(result.getSupportedIndex());
        const auto desiredIndex = static_cast<std::size_t>(result.getDesiredIndex());
        const std::string desiredScript = likelyScript(desired[desiredIndex]);
        const std::string supportedScript = likelyScript(supported[supportedIndex]);
        if (desiredScript.empty() || supportedScript.empty() || desiredScript == supportedScript) {
            return {available[availableIndex[supportedIndex]]};
        }
        desired.erase(desired.begin() + static_cast<std::ptrdiff_t>(desiredIndex));
    }
    return fallback(available);
}

}  // namespace oru::platform
