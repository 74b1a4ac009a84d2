#pragma once

// A text measurer with fixed metrics, for tests: every character (a UTF-8 code point) is half
// the font size wide and a line is 1.2 times the font size high, whatever the font's weight,
// design or the text's direction.
//
// Given a width, text wraps at spaces (the space at a break is not drawn); a word wider than a
// line is broken between characters, at least one character per line, so a narrow width still
// answers about one character's width. Line feeds always break. With a line limit and more
// lines than it allows, the last allowed line takes the rest of the text, cut at a character
// so that it ends with "…" within the width (just "…" when nothing else fits). Of a long text
// it measures only the beginning that can be seen, as the real measurer does.

#include "platform/views/TextMeasurer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform::views {

class FixedMetricsTextMeasurer final : public TextMeasurer {
public:
    // Like the real measurer, it lays out only what can be seen of a long text.
    [[nodiscard]] MeasuredText measure(const TextLayoutRequest& request) const override {
        const double characterWidth = request.font.size * 0.5;
        return measureVisibleText(
            request, request.font.size * 1.2, characterWidth, characterWidth,
            [](const TextLayoutRequest& visible) { return measureWhole(visible); });
    }

private:
    static MeasuredText measureWhole(const TextLayoutRequest& request) {
        const double characterWidth = request.font.size * 0.5;
        const double lineHeight = request.font.size * 1.2;
        const std::string_view text = request.text;
        const auto widthOf = [characterWidth](std::string_view line) {
            return static_cast<double>(codePoints(line)) * characterWidth;
        };

        std::vector<Line> lines = wrap(text, request.width, characterWidth);
        std::string shown(text);
        const std::size_t limit =
            request.lineLimit ? static_cast<std::size_t>(std::max(*request.lineLimit, 1)) : 0;
        if (limit != 0 && lines.size() > limit) {
            lines.resize(limit);
            Line& last = lines.back();
            std::string rest(text.substr(last.start));
            std::replace(rest.begin(), rest.end(), '\n', ' ');
            static constexpr std::string_view ellipsis = "\u2026";
            // Without a width, the cut line keeps its own characters and gains the ellipsis.
            const double available = request.width.value_or(
                widthOf(text.substr(last.start, last.length)) + characterWidth);
            const auto trim = [](std::string& line) {
                while (!line.empty() && line.back() == ' ') line.pop_back();
            };
            trim(rest);
            while (!rest.empty() && widthOf(rest) + characterWidth > available) {
                popCodePoint(rest);
                trim(rest);
            }
            last.cut = rest + std::string(ellipsis);
            shown = std::string(text.substr(0, last.start)) + last.cut;
        }

        double widest = 0;
        for (const Line& line : lines) {
            const std::string_view drawn = line.cut.empty() ? text.substr(line.start, line.length)
                                                            : std::string_view(line.cut);
            widest = std::max(widest, widthOf(drawn));
        }
        return MeasuredText{Size{widest, static_cast<double>(lines.size()) * lineHeight}, shown,
                            0.8 * lineHeight};
    }

    // A line as a part of the text, or, for a cut line, the text drawn instead.
    struct Line {
        std::size_t start = 0;
        std::size_t length = 0;
        std::string cut;
    };

    static bool isContinuation(char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
    }

    static std::size_t codePoints(std::string_view text) {
        return static_cast<std::size_t>(std::count_if(
            text.begin(), text.end(), [](char byte) { return !isContinuation(byte); }));
    }

    static void popCodePoint(std::string& text) {
        while (!text.empty() && isContinuation(text.back())) text.pop_back();
        if (!text.empty()) text.pop_back();
    }

    // The byte length of the first `count` code points of `text` (all of it when shorter).
    static std::size_t prefixLength(std::string_view text, std::size_t count) {
        std::size_t index = 0;
        for (std::size_t seen = 0; index < text.size(); ++index) {
            if (!isContinuation(text[index]) && seen++ == count) break;
        }
        return index;
    }

    static std::vector<Line> wrap(std::string_view text, std::optional<double> width,
                                  double characterWidth) {
        std::vector<Line> lines;
        // How many characters fit on a line; at least one, so that wrapping always advances.
        std::size_t perLine = 0;
        if (width && characterWidth > 0) {
            perLine = static_cast<std::size_t>(std::max(1.0, std::floor(*width / characterWidth)));
        }
        std::size_t paragraphStart = 0;
        while (true) {
            const std::size_t end = std::min(text.find('\n', paragraphStart), text.size());
            wrapParagraph(text, paragraphStart, end, perLine, lines);
            if (end == text.size()) break;
            paragraphStart = end + 1;
        }
        return lines;
    }

    // Greedy wrapping of text[start, end) at spaces, `perLine` characters per line (0: no
    // limit).
    static void wrapParagraph(std::string_view text, std::size_t start, std::size_t end,
                              std::size_t perLine, std::vector<Line>& lines) {
        if (perLine == 0 || start == end) {
            lines.push_back(Line{start, end - start, {}});
            return;
        }
        std::size_t lineStart = start;
        while (lineStart < end) {
            const std::string_view rest = text.substr(lineStart, end - lineStart);
            if (codePoints(rest) <= perLine) {
                lines.push_back(Line{lineStart, rest.size(), {}});
                return;
            }
            // The last space within the first perLine + 1 characters ends the line there.
            const std::size_t window = prefixLength(rest, perLine + 1);
            const std::size_t space = rest.substr(0, window).rfind(' ');
            std::size_t length = 0;
            std::size_t next = 0;
            if (space != std::string_view::npos && rest.find_first_not_of(' ') < space) {
                length = space;
                next = space;
            } else {
                length = prefixLength(rest, perLine);
                next = length;
            }
            while (length > 0 && rest[length - 1] == ' ') --length;
            lines.push_back(Line{lineStart, length, {}});
            lineStart += next;
            while (lineStart < end && text[lineStart] == ' ') ++lineStart;
        }
    }
};

}  // namespace oru::platform::views
