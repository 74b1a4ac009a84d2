#include "model/QuotaWidgetStrings.hpp"

#include "platform/foundation/FormatStyle.hpp"
#include "platform/foundation/IsolatedText.hpp"
#include "platform/foundation/StringFormat.hpp"

namespace oru {
namespace {

constexpr std::string_view openIsolate = "\u2068";
constexpr std::string_view closeIsolate = "\u2069";

// The format without the isolates a table put around its placeholders ("\u2068%1$@\u2069"),
// since every argument is isolated as it is put in.
std::string withoutIsolatedPlaceholders(std::string format) {
    for (std::size_t open = format.find(openIsolate); open != std::string::npos;
         open = format.find(openIsolate, open)) {
        const std::size_t placeholder = open + openIsolate.size();
        std::size_t end = placeholder;
        if (end < format.size() && format[end] == '%') {
            ++end;
            while (end < format.size() && format[end] >= '0' && format[end] <= '9') ++end;
            if (end > placeholder + 1 && end < format.size() && format[end] == '$') ++end;
        }
        const bool isPlaceholder = end < format.size() && format[end] == '@' &&
                                   (end == placeholder + 1 || format[end - 1] == '$');
        if (isPlaceholder && format.compare(end + 1, closeIsolate.size(), closeIsolate) == 0) {
            format.erase(end + 1, closeIsolate.size());
            format.erase(open, openIsolate.size());
        } else {
            open = placeholder;
        }
    }
    return format;
}

}  // namespace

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

ShortenableText QuotaWidgetStrings::textWithArguments(
    std::string_view key, std::span<const std::string_view> arguments,
    std::optional<std::size_t> shortenable) const {
    std::string text = bundle->localizedString(key);
    if (arguments.empty()) return {.text = std::move(text), .shortenable = std::nullopt};
    std::vector<std::string> isolated;
    isolated.reserve(arguments.size());
    for (const std::string_view argument : arguments) {
        isolated.push_back(platform::isolatedText(argument));
    }
    const std::vector<std::string_view> views(isolated.begin(), isolated.end());
    auto formatted =
        platform::formatStringPlacing(withoutIsolatedPlaceholders(std::move(text)), locale, views);
    ShortenableText result{.text = std::move(formatted.text), .shortenable = std::nullopt};
    if (shortenable && *shortenable < formatted.places.size()) {
        if (const auto place = formatted.places[*shortenable]) {
            // Inside the marks that isolate it.
            result.shortenable = platform::TextRange{place->begin + openIsolate.size(),
                                                     place->end - closeIsolate.size()};
        }
    }
    return result;
}

std::string QuotaWidgetStrings::pluralText(std::string_view key, std::string_view category) const {
    const std::string variant = std::string(key) + "#" + std::string(category);
    std::string text = bundle->localizedString(variant);
    // A table without the variant gives the variant's key back.
    return text == variant ? bundle->localizedString(key) : text;
}

std::string QuotaWidgetStrings::percent(double value) const {
    // The format takes the percentage itself: dividing by 100 only to multiply back would
    // round in binary and could turn 12.5 into 12.500000000000002.
    return platform::PercentFormatStyle{.locale = locale, .fractionLength = 0}.format(value);
}

}  // namespace oru
