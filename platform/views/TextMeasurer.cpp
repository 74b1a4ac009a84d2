#include "platform/views/TextMeasurer.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace oru::platform::views {
namespace {

// Clusters beyond the estimated lines: line breaking looks a few characters ahead, and the
// last line needs something after it to be cut at all.
constexpr double lookaheadClusters = 16;

// Unicode's stream-safe text format lets at most 30 non-starters (combining marks) follow a
// character; a cluster of more, such as a letter under a million marks, draws as one smudge of
// marks however long it is, and is cut after this many code points.
constexpr std::size_t longestClusterCodePoints = 31;

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The offset after `count` code points of `text` from `from` on (its end when it has fewer).
std::size_t afterCodePoints(std::string_view text, std::size_t from, std::size_t count) {
    std::size_t offset = from;
    for (std::size_t seen = 0; offset < text.size(); ++offset) {
        if (!isContinuationByte(text[offset]) && seen++ == count) break;
    }
    return offset;
}

}  // namespace

// The clusters are found in place, in a beginning of the text twice as long as before until
// it holds them.
std::size_t graphemePrefixLength(std::string_view text, std::size_t clusters) {
    if (clusters == 0) return 0;
    for (std::size_t looked = std::min(text.size(), 8 * clusters);;
         looked = std::min(text.size(), 2 * looked)) {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<UText, decltype(&utext_close)> utext(
            utext_openUTF8(nullptr, text.data(), static_cast<std::int64_t>(looked), &status),
            &utext_close);
        std::unique_ptr<icu::BreakIterator> clustersOf(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_SUCCESS(status)) clustersOf->setText(utext.get(), status);
        if (U_FAILURE(status)) return text.size();

        auto end = static_cast<std::size_t>(clustersOf->first());
        for (std::size_t seen = 0; seen < clusters; ++seen) {
            const std::int32_t found = clustersOf->next();
            if (found == icu::BreakIterator::DONE) return end;
            const auto next = static_cast<std::size_t>(found);
            // Too long, even when only part of it was looked at.
            const std::size_t longest = afterCodePoints(text, end, longestClusterCodePoints);
            if (longest < next) return longest;
            // The end of what was looked at is no boundary unless the text ends there.
            if (next == looked && looked < text.size()) break;
            end = next;
            if (seen + 1 == clusters) return end;
        }
    }
}

std::size_t visibleTextLength(const TextLayoutRequest& request, double lineHeight, double advance) {
    const std::optional<double> lineWidth =
        request.width
            ? request.width
            : (request.visibleArea ? std::optional(request.visibleArea->width) : std::nullopt);
    std::optional<double> lines;
    if (request.lineLimit) {
        lines = std::max(*request.lineLimit, 1);
    } else if (request.visibleArea && lineHeight > 0) {
        lines = std::floor(request.visibleArea->height / lineHeight) + 1;
    }
    if (!lineWidth || !lines || !(advance > 0)) return request.text.size();

    const double perLine = std::ceil(std::max(*lineWidth, 0.0) / advance) + 1;
    const double clusters = *lines * perLine + lookaheadClusters;
    // Every cluster takes at least a byte: a text no longer than the bound in bytes is whole.
    if (!(clusters < static_cast<double>(request.text.size()))) return request.text.size();
    return graphemePrefixLength(request.text, static_cast<std::size_t>(clusters));
}

MeasuredText measureVisibleText(
    const TextLayoutRequest& request, double lineHeight, double typicalAdvance,
    double narrowestAdvance,
    const std::function<MeasuredText(const TextLayoutRequest&)>& measureWhole) {
    // Whether the measured beginning leaves nothing that can show undecided.
    const auto covers = [&](const TextLayoutRequest& visible, const MeasuredText& measured) {
        const std::optional<Size>& area = request.visibleArea;
        if (!request.width) return area && measured.size.width > area->width;
        if (request.lineLimit) return measured.shown != visible.text;
        return area && measured.size.height > area->height;
    };
    TextLayoutRequest visible{
        {}, request.font, request.width, request.lineLimit, request.direction, request.visibleArea};
    MeasuredText measured;
    for (double advance = std::max(typicalAdvance, narrowestAdvance);;
         advance = std::max(advance / 2, narrowestAdvance)) {
        const std::size_t length = visibleTextLength(request, lineHeight, advance);
        if (length >= request.text.size()) return measureWhole(request);
        visible.text.assign(request.text, 0, length);
        measured = measureWhole(visible);
        if (advance <= narrowestAdvance || covers(visible, measured)) break;
    }
    if (request.lineLimit && measured.shown == visible.text) {
        visible.text += "\u2026";
        measured = measureWhole(visible);
    }
    return measured;
}

}  // namespace oru::platform::views
