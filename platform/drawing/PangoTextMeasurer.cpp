#include "platform/drawing/PangoTextMeasurer.hpp"

#include <hb-ot.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace oru::platform::views {
namespace {

struct GlyphStringRelease {
    void operator()(PangoGlyphString* glyphs) const { pango_glyph_string_free(glyphs); }
};
using GlyphStringPtr = std::unique_ptr<PangoGlyphString, GlyphStringRelease>;

constexpr std::string_view ellipsis = "\u2026";

// How much of a long text is laid out depends on how wide its characters are, as parts of the
// font's size: about half an em for letters on average, so a first try holds about what
// shows; and no glyph that takes room on a line is narrower than a twenty-fourth of an em, what
// fonts commonly give the thinnest spacing character, the hair space. Characters of no width
// at all are left to the ellipsis rule of `measureVisibleText`.
constexpr double typicalAdvanceInEm = 1.0 / 2;
constexpr double narrowestAdvanceInEm = 1.0 / 24;

// A length in Pango units, rounded up so that a width that a measurement returned holds the
// same text again; none for a length too large to be a limit at all.
std::optional<int> pangoUnits(double length) {
    if (std::isnan(length) || length <= 0) return 0;
    double units = std::ceil(length * PANGO_SCALE);
    if (units >= static_cast<double>(std::numeric_limits<int>::max() / 2)) return std::nullopt;
    return static_cast<int>(units);
}

// The text that an ellipsized layout shows, without its ellipsis. A cut at the end keeps the
// beginning of the text up to some point of the last line; Pango stands the ellipsis in for
// the rest as a run of its own whose item covers the removed text, so it is the last run of the
// line in logical order, and the visible text ends where the run before it ends.
std::size_t visibleEnd(PangoLayout* layout) {
    int count = pango_layout_get_line_count(layout);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout, count - 1);
    if (line == nullptr) return 0;
    int ellipsisOffset = -1;
    for (GSList* run = line->runs; run != nullptr; run = run->next) {
        const auto* glyphs = static_cast<const PangoGlyphItem*>(run->data);
        ellipsisOffset = std::max(ellipsisOffset, glyphs->item->offset);
    }
    int end = line->start_index;
    for (GSList* run = line->runs; run != nullptr; run = run->next) {
        const auto* glyphs = static_cast<const PangoGlyphItem*>(run->data);
        if (glyphs->item->offset == ellipsisOffset) continue;
        end = std::max(end, glyphs->item->offset + glyphs->item->length);
    }
    return static_cast<std::size_t>(std::max(end, 0));
}

// Whether the face has equal-width digits of its own, as the "tnum" feature.
bool hasTabularFigures(PangoFont* font) {
    hb_font_t* shaper = pango_font_get_hb_font(font);
    if (shaper == nullptr) return false;
    hb_face_t* face = hb_font_get_face(shaper);
    const hb_tag_t tabular = HB_TAG('t', 'n', 'u', 'm');
    unsigned int count =
        hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, nullptr, nullptr);
    std::vector<hb_tag_t> tags(count);
    hb_ot_layout_table_get_feature_tags(face, HB_OT_TAG_GSUB, 0, &count, tags.data());
    return std::find(tags.begin(), tags.begin() + count, tabular) != tags.begin() + count;
}

// The advance of the widest of the digits 0 to 9 in a run's face, in Pango units.
int widestDigit(const PangoAnalysis& analysis) {
    int widest = 0;
    GlyphStringPtr glyphs(pango_glyph_string_new());
    for (char digit = '0'; digit <= '9'; ++digit) {
        pango_shape(&digit, 1, &analysis, glyphs.get());
        widest = std::max(widest, pango_glyph_string_get_width(glyphs.get()));
    }
    return widest;
}

// Gives every digit the advance of the widest digit, the glyph centred in it, in runs whose
// face has no equal-width digits of its own (the rounded face), so that a figure keeps its width
// as its digits change. The lines are laid out by then; their glyphs are widened in place
// before anything measures them, so measuring and drawing both see the wider advances.
void equalizeDigits(PangoLayout* layout, std::string_view text) {
    for (GSList* line = pango_layout_get_lines(layout); line != nullptr; line = line->next) {
        auto* laidOut = static_cast<PangoLayoutLine*>(line->data);
        for (GSList* run = laidOut->runs; run != nullptr; run = run->next) {
            auto* item = static_cast<PangoGlyphItem*>(run->data);
            if (item->item->analysis.font == nullptr ||
                hasTabularFigures(item->item->analysis.font)) {
                continue;
            }
            std::optional<int> widest;
            PangoGlyphString* glyphs = item->glyphs;
            for (int i = 0; i < glyphs->num_glyphs; ++i) {
                const auto at =
                    static_cast<std::size_t>(item->item->offset + glyphs->log_clusters[i]);
                if (at >= text.size() || text[at] < '0' || text[at] > '9') continue;
                if (!widest) widest = widestDigit(item->item->analysis);
                PangoGlyphGeometry& geometry = glyphs->glyphs[i].geometry;
                const int padding = std::max(*widest - geometry.width, 0);
                geometry.x_offset += padding / 2;
                geometry.width += padding;
            }
        }
    }
}

// The byte offset of the cursor position (a boundary between grapheme clusters) of the
// layout's `text` that comes last before `offset`; 0 when there is none.
std::size_t previousCursorPosition(PangoLayout* layout, const std::string& text,
                                   std::size_t offset) {
    int count = 0;
    const PangoLogAttr* attributes = pango_layout_get_log_attrs_readonly(layout, &count);
    const char* start = text.c_str();
    glong index = g_utf8_pointer_to_offset(start, start + offset);
    while (--index > 0) {
        if (index < count && attributes[index].is_cursor_position) break;
    }
    if (index <= 0) return 0;
    return static_cast<std::size_t>(g_utf8_offset_to_pointer(start, index) - start);
}

}  // namespace

GObjectPtr<PangoLayout> makeTextLayout(const FontSet& fonts, PangoContext* context,
                                       const TextLayoutRequest& request) {
    GObjectPtr<PangoLayout> layout(pango_layout_new(context));
    PangoLayout* raw = layout.get();
    // The direction is the layout's, not guessed from the text's first strong character.
    pango_layout_set_auto_dir(raw, FALSE);
    pango_layout_set_alignment(raw, request.direction == LayoutDirection::rightToLeft
                                        ? PANGO_ALIGN_RIGHT
                                        : PANGO_ALIGN_LEFT);
    pango_layout_set_text(raw, request.text.data(), static_cast<int>(request.text.size()));

    FontDescriptionPtr description = fonts.describe(request.font);
    pango_layout_set_font_description(raw, description.get());
    AttrListPtr attributes(pango_attr_list_new());
    pango_attr_list_insert(attributes.get(),
                           pango_attr_line_height_new_absolute(fonts.lineHeight(request.font)));
    if (request.font.monospacedDigit) {
        pango_attr_list_insert(attributes.get(), pango_attr_font_features_new("tnum 1"));
    }
    pango_layout_set_attributes(raw, attributes.get());

    std::optional<int> width = request.width ? pangoUnits(*request.width) : std::nullopt;
    if (width) {
        pango_layout_set_width(raw, *width);
        pango_layout_set_wrap(raw, PANGO_WRAP_WORD_CHAR);
        if (request.lineLimit) {
            // A negative height counts lines: at most this many, the last one ellipsized.
            pango_layout_set_height(raw, -std::max(*request.lineLimit, 1));
            pango_layout_set_ellipsize(raw, PANGO_ELLIPSIZE_END);
        }
    }
    if (request.font.monospacedDigit) equalizeDigits(raw, request.text);
    return layout;
}

PangoTextMeasurer::PangoTextMeasurer(FontSet fonts) : fonts_(std::move(fonts)) {}

MeasuredText PangoTextMeasurer::measure(const TextLayoutRequest& request) const {
    const double lineHeight = static_cast<double>(fonts_.lineHeight(request.font)) / PANGO_SCALE;
    return measureVisibleText(
        request, lineHeight, request.font.size * typicalAdvanceInEm,
        request.font.size * narrowestAdvanceInEm,
        [this](const TextLayoutRequest& visible) { return measureWhole(visible); });
}

MeasuredText PangoTextMeasurer::measureWhole(const TextLayoutRequest& request) const {
    const FontSet fonts = request.language.empty() ? fonts_ : fonts_.withLanguage(request.language);
    GObjectPtr<PangoContext> context = fonts.createContext(request.direction);
    GObjectPtr<PangoLayout> layout = makeTextLayout(fonts, context.get(), request);

    PangoRectangle logical{};
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    MeasuredText measured;
    measured.size = Size{static_cast<double>(logical.width) / PANGO_SCALE,
                         static_cast<double>(logical.height) / PANGO_SCALE};
    measured.firstBaseline =
        static_cast<double>(pango_layout_get_baseline(layout.get()) - logical.y) / PANGO_SCALE;
    if (!pango_layout_is_ellipsized(layout.get())) {
        measured.shown = request.text;
        return measured;
    }

    // Pango widens the ellipsis of a cut line to the layout's width, leaving the room after
    // the drawn "…" empty; the text's width is that of its widest line as drawn: the lines
    // before the cut one as they are, the cut one as its visible text and an ellipsis.
    std::size_t end = visibleEnd(layout.get());

    int width = 0;
    GSList* lines = pango_layout_get_lines_readonly(layout.get());
    std::size_t lastStart = 0;
    for (GSList* line = lines; line != nullptr; line = line->next) {
        auto* laidOut = static_cast<PangoLayoutLine*>(line->data);
        if (line->next == nullptr) {
            lastStart = static_cast<std::size_t>(laidOut->start_index);
            break;
        }
        PangoRectangle extents{};
        pango_layout_line_get_extents(laidOut, nullptr, &extents);
        width = std::max(width, extents.width);
    }
    // Laid out alone, the cut line can be wider than the line Pango cut: the letter before the
    // ellipsis takes its final form (in Arabic often a wider one). The cut line as drawn must
    // fit, so it loses its last cluster while it is wider than the layout (keeping one).
    const std::optional<int> available = pangoUnits(*request.width);
    int lineWidth = 0;
    for (;;) {
        TextLayoutRequest lastLine = request;
        lastLine.text = request.text.substr(lastStart, end - std::min(lastStart, end));
        lastLine.text += ellipsis;
        lastLine.width.reset();
        lastLine.lineLimit.reset();
        GObjectPtr<PangoLayout> cutLine = makeTextLayout(fonts, context.get(), lastLine);
        pango_layout_get_extents(cutLine.get(), nullptr, &logical);
        lineWidth = logical.width;
        if (!available || lineWidth <= *available) break;
        const std::size_t shorter = previousCursorPosition(layout.get(), request.text, end);
        if (shorter <= lastStart || shorter >= end) break;
        end = shorter;
    }
    measured.shown = request.text.substr(0, end);
    measured.shown += ellipsis;
    width = std::max(width, lineWidth);
    measured.size.width = static_cast<double>(width) / PANGO_SCALE;
    return measured;
}

}  // namespace oru::platform::views
