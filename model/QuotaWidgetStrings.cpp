#include "model/QuotaWidgetStrings.hpp"

#include "platform/foundation/FormatStyle.hpp"
#include "platform/foundation/StringFormat.hpp"

namespace oru {

QuotaWidgetStrings::QuotaWidgetStrings(const std::optional<std::string>& language,
                                       std::shared_ptr<const platform::Bundle> resources,
                                       const std::vector<std::string>& preferredLanguages) {
    const std::vector<std::string> preferences =
        language ? std::vector<std::string>{*language} : preferredLanguages;
    const std::vector<std::string> chosen =
        platform::Bundle::preferredLocalizations(resources->localizations(), preferences);
    const std::string localization =
        chosen.empty() ? std::string(fallbackLocalization) : chosen.front();

    // A given language that the locale data does not know ("", "und", "xx") would format dates
    // and numbers with default conventions; the texts' own language formats them instead.
    const bool formatsAsGiven = language && platform::Locale{*language}.hasLanguageData();
    locale = platform::Locale{formatsAsGiven ? *language : localization};

    auto folder = resources->localizationBundle(localization);
    bundle = folder ? std::move(folder) : std::move(resources);
}

std::string QuotaWidgetStrings::textWithArguments(
    std::string_view key, std::span<const std::string_view> arguments) const {
    std::string text = bundle->localizedString(key);
    if (arguments.empty()) return text;
    return platform::formatString(text, locale, arguments);
}

std::string QuotaWidgetStrings::percent(double value) const {
    // The format takes the percentage itself: dividing by 100 only to multiply back would
    // round in binary and could turn 12.5 into 12.500000000000002.
    return platform::PercentFormatStyle{.locale = locale, .fractionLength = 0}.format(value);
}

}  // namespace oru
