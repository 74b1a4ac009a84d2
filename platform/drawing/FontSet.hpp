#pragma once

// The fonts that text is measured and drawn with.
//
// The font set finds its faces through the system's font configuration and its caches, so that
// every script and emoji that the system has a face for draws, and a start reads no font file
// that the text does not need. Text asks for its faces by role: Inter for Latin, Cyrillic and
// Greek (or the rounded face for the rounded design), then Noto Sans for Arabic, Hebrew and the
// CJK scripts, in one family list; past the list, the configuration's own fallback finds a face
// for every other character (Thai, Devanagari, emoji...), character by character.
//
// A preferred face that is not installed is no failure: its role is drawn with the system's
// sans-serif face, and `substitutions()` says which, for the program to tell once. Tests that
// compare drawings pin the faces instead: `load(files, language)` builds a private configuration
// that holds exactly the given files, whatever else the machine has.
//
// Sizes are points; the font map's resolution is 72 dots per inch, so one point is one unit of
// the drawing's user space, one pixel at scale 1.

#include "platform/foundation/Error.hpp"
#include "platform/views/Font.hpp"
#include "platform/views/Geometry.hpp"

#include <pango/pangocairo.h>

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform::views {

// Owners for the C objects that the font set and its users create.
struct GObjectRelease {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectRelease>;

struct FontDescriptionRelease {
    void operator()(PangoFontDescription* description) const {
        pango_font_description_free(description);
    }
};
using FontDescriptionPtr = std::unique_ptr<PangoFontDescription, FontDescriptionRelease>;

struct AttrListRelease {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using AttrListPtr = std::unique_ptr<PangoAttrList, AttrListRelease>;

// The error domain of a font set that cannot be built.
inline constexpr std::string_view fontErrorDomain = "OruFontErrorDomain";
enum class FontError : long {
    missingFontFile = 1,  // a pinned file is not there, or is not a font
    configuration = 2,    // the font configuration or the font map could not be created
    noFace = 3,           // the configuration holds no face that can draw text at all
};

// A font file the drawing relies on, with the Debian package that installs it.
struct FontFile {
    std::filesystem::path path;
    std::string package;
};

class FontSet {
public:
    // The files of the preferred faces, for a set that is pinned to them: Inter (regular,
    // medium, semibold, bold), Quicksand (regular, medium, bold) for the rounded design, Noto
    // Sans Arabic and Hebrew (regular, bold) and the Noto Sans CJK collections (regular, bold).
    static std::vector<FontFile> preferredFiles();

    // The faces of the system's font configuration, read from its caches. `language` is the
    // language that text is written in, as a BCP 47 tag or a POSIX locale name ("zh-Hant",
    // "ja_JP.UTF-8"); it picks the regional forms of the Han characters and is handed to the
    // shaping engine. Fails with `FontError::noFace` only when no face can draw at all.
    static Result<FontSet> load(std::string_view language = {});
    // Exactly the faces of `files`, in a private configuration: read from the system's font
    // caches for the files they list, scanned from the others. Fails with
    // `FontError::missingFontFile`, naming the file and its package, when a file is missing.
    static Result<FontSet> load(std::span<const FontFile> files, std::string_view language);

    // For each preferred face that the configuration lacks, a sentence that says which face
    // draws in its place, e.g. `the face "Inter" is not installed (Debian package fonts-inter);
    // drawing with "DejaVu Sans" instead`. Empty when every preferred face is there.
    [[nodiscard]] const std::vector<std::string>& substitutions() const;

    // The same fonts, for text in another language.
    [[nodiscard]] FontSet withLanguage(std::string_view language) const;

    [[nodiscard]] PangoFontMap* fontMap() const;
    [[nodiscard]] PangoLanguage* language() const { return language_; }

    // The family list for a font: its design's own face for the weight first, then the
    // fallbacks, with the CJK family of the set's language ahead of the others.
    [[nodiscard]] std::string families(const Font& font) const;

    // A description of `font`: family list, weight and size in points.
    [[nodiscard]] FontDescriptionPtr describe(const Font& font) const;

    // The height of a line of `font` in Pango units: the ascent and descent of the design's
    // own face. Fallback faces have taller metrics (Noto Sans Arabic nearly twice Inter's), so
    // a line takes this height whatever script it is written in, and a widget keeps its
    // proportions in every language.
    [[nodiscard]] int lineHeight(const Font& font) const;

    // A context for laying out text with these fonts: 72 dots per inch, the set's language,
    // grey antialiasing, no hinting and unrounded glyph positions, so that a text measures the
    // same at every scale it is drawn at.
    [[nodiscard]] GObjectPtr<PangoContext> createContext(LayoutDirection direction) const;

    // The faces and the font map that the set's copies share.
    struct Fonts;

private:
    FontSet(std::shared_ptr<const Fonts> fonts, std::string_view language);

    [[nodiscard]] std::string_view ownFamily(const Font& font) const;

    std::shared_ptr<const Fonts> fonts_;
    PangoLanguage* language_ = nullptr;  // owned by Pango, never freed
    std::string fallbackFamilies_;
};

}  // namespace oru::platform::views
