#pragma once

// The fonts that text is measured and drawn with.
//
// A drawing must look the same on every machine, whatever else happens to be installed, so the
// font set does not read the system's font configuration: it builds a private one that holds
// exactly the font files listed in `FontSet::requiredFiles()`, and a font map bound to it. Text
// asks for its fonts by role: Inter for Latin, Cyrillic and Greek (or the rounded face for the
// rounded design), then Noto Sans for Arabic, Hebrew and the CJK scripts, in one family list, so
// that the shaping engine falls back from one to the next character by character.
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
    missingFontFile = 1,  // a required file is not there, or is not a font
    configuration = 2,    // the font configuration or the font map could not be created
};

// A font file the drawing relies on, with the Debian package that installs it.
struct FontFile {
    std::filesystem::path path;
    std::string package;
};

class FontSet {
public:
    // The files every drawing relies on: Inter (regular, medium, semibold, bold), Quicksand
    // (regular, bold) for the rounded design, Noto Sans Arabic and Hebrew (regular, bold) and
    // the Noto Sans CJK collections (regular, bold).
    static std::vector<FontFile> requiredFiles();

    // Loads `files` into a private font configuration. `language` is the language that text is
    // written in, as a BCP 47 tag or a POSIX locale name ("zh-Hant", "ja_JP.UTF-8"); it picks
    // the regional forms of the Han characters and is handed to the shaping engine. Fails with
    // `FontError::missingFontFile`, naming the file and its package, when a file is missing.
    static Result<FontSet> load(std::string_view language = {});
    static Result<FontSet> load(std::span<const FontFile> files, std::string_view language);

    // The same fonts, for text in another language.
    [[nodiscard]] FontSet withLanguage(std::string_view language) const;

    [[nodiscard]] PangoFontMap* fontMap() const;
    [[nodiscard]] PangoLanguage* language() const { return language_; }

    // The family list for a design: its own face first, then the fallbacks, with the CJK
    // family of the set's language ahead of the others.
    [[nodiscard]] const std::string& families(FontDesign design) const;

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

private:
    struct Fonts;
    FontSet(std::shared_ptr<const Fonts> fonts, std::string_view language);

    std::shared_ptr<const Fonts> fonts_;
    PangoLanguage* language_ = nullptr;  // owned by Pango, never freed
    std::string standardFamilies_;
    std::string roundedFamilies_;
};

}  // namespace oru::platform::views
