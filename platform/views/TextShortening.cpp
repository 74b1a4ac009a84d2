#include "platform/views/TextShortening.hpp"

#include "platform/foundation/IsolatedText.hpp"
#include "platform/views/TextMeasurer.hpp"

#include <algorithm>
#include <array>

namespace oru::platform::views {
namespace {

constexpr std::string_view ellipsis = "\u2026";
constexpr std::size_t mostClusters = 1024;

// The text without the spaces at its end, so that an ellipsis does not stand apart from the
// word it cuts: ASCII spaces and tabs, and the no-break, narrow no-break and ideographic
// spaces.
std::string_view withoutTrailingSpaces(std::string_view text) {
    static constexpr std::array<std::string_view, 5> spaces{" ", "\t", "\u00A0", "\u202F",
                                                            "\u3000"};
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        for (const std::string_view space : spaces) {
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                trimmed = true;
            }
        }
    }
    return text;
}

}  // namespace

std::string shortenedText(std::string_view text, TextRange part, std::size_t clusters) {
    const std::string_view inside = text.substr(part.begin, part.size());
    const std::string_view kept =
        withoutTrailingSpaces(inside.substr(0, graphemePrefixLength(inside, clusters)));
    std::string shortened(text.substr(0, part.begin));
    shortened += withIsolatesClosed(std::string(kept) + std::string(ellipsis));
    shortened += text.substr(part.end);
    return shortened;
}

std::optional<std::string> shortenedToFit(std::string_view text, TextRange part, double width,
                                          const std::function<double(std::string_view)>& widthOf) {
    part.end = std::min(part.end, text.size());
    part.begin = std::min(part.begin, part.end);
    if (widthOf(text) <= width) return std::string(text);
    const auto fits = [&](std::size_t clusters) {
        return widthOf(shortenedText(text, part, clusters)) <= width;
    };
    if (!fits(0)) return std::nullopt;
    // The most clusters that fit: `low` fits, `high` does not (or is beyond the part).
    const std::string_view inside = text.substr(part.begin, part.size());
    std::size_t low = 0;
    std::size_t high = mostClusters + 1;
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (fits(middle)) {
            low = middle;
        } else {
            high = middle;
        }
        // Past the part's end nothing more is kept.
        if (graphemePrefixLength(inside, low) == inside.size()) break;
    }
    return shortenedText(text, part, low);
}

}  // namespace oru::platform::views
