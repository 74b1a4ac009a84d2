#pragma once

// The widget's words and percentages in one chosen language.

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/TextRange.hpp"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oru {

// A text with the part a line may shorten when it is too long for it: one argument's value
// (without the marks that isolate it), so that the words, figures and parentheses around it
// stay whole.
struct ShortenableText {
    std::string text;
    std::optional<platform::TextRange> shortenable;
};

class QuotaWidgetStrings {
public:
    static constexpr std::string_view fallbackLocalization = "en";

    // Chooses the language: `language` when given, else the user's preferred languages, matched
    // against the localizations of `resources` ("en" when none can be chosen). The texts come
    // from the chosen localization's folder, or from `resources` itself when that folder is
    // missing or cannot be opened. Formatting follows `language` itself when given (fr-CA stays
    // fr-CA though the texts are French), else the chosen localization; so does it for a given
    // language that has no locale data ("", "und", "xx"). Never fails.
    QuotaWidgetStrings(const std::optional<std::string>& language,
                       std::shared_ptr<const platform::Bundle> resources,
                       const std::vector<std::string>& preferredLanguages);

    // The key's text, or the key itself when the table has no entry. Without arguments the text
    // is returned as it is, "%" included; with them, they are put in at the text's object
    // placeholders, each set apart for the bidirectional algorithm (IsolatedText.hpp): a label
    // in one script inside a text in another keeps its own order, and neither turns the other
    // around. A placeholder that the table already sets between U+2068 and U+2069 is isolated
    // once.
    template <class... Arguments>
    [[nodiscard]] std::string text(std::string_view key, const Arguments&... arguments) const {
        const std::array<std::string_view, sizeof...(Arguments)> list{
            std::string_view(arguments)...};
        return textWithArguments(key, list, std::nullopt).text;
    }

    // The same text, with the argument at `shortenable` (counted from 0) as the part a line
    // may shorten.
    template <class... Arguments>
    [[nodiscard]] ShortenableText shortenableText(std::size_t shortenable, std::string_view key,
                                                  const Arguments&... arguments) const {
        const std::array<std::string_view, sizeof...(Arguments)> list{
            std::string_view(arguments)...};
        return textWithArguments(key, list, shortenable);
    }

    // The text of `key` for an amount whose plural category (in the locale's rules, for the
    // amount as written) is `category`: the table's "key#category" when it has one, else the
    // key's own text.
    [[nodiscard]] std::string pluralText(std::string_view key, std::string_view category) const;

    // A percentage on the scale of 0 to 100 as a whole number in the locale's percent pattern,
    // ties to even: 37.5 gives "38%" and 12.5 "12%" in English. Not limited to 0 to 100.
    [[nodiscard]] std::string percent(double value) const;

    // The locale for formatting; it also decides the widget's reading direction.
    platform::Locale locale;
    // The bundle whose default table supplies the texts, shared by every copy.
    std::shared_ptr<const platform::Bundle> bundle;

private:
    [[nodiscard]] ShortenableText textWithArguments(std::string_view key,
                                                    std::span<const std::string_view> arguments,
                                                    std::optional<std::size_t> shortenable) const;
};

}  // namespace oru
