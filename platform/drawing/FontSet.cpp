#include "platform/drawing/FontSet.hpp"

#include "platform/foundation/Locale.hpp"
#include "platform/foundation/XmlText.hpp"

#include <fontconfig/fontconfig.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <system_error>
#include <utility>

namespace oru::platform::views {

// A face the widget prefers for a role, and the Debian package that installs it.
struct PreferredFace {
    std::string_view family;
    std::string_view package;
};

// The interface face, and the rounded face of the large figures. Debian packages no rounded
// face that has a medium weight and equal-width digits: Quicksand has a medium weight (as a
// family of its own, "Quicksand Medium") but no tabular figures, as do Comfortaa (no medium
// weight either) and Dosis. Quicksand Medium is the rounded face nearest to the figure's design;
// the layout gives its digits equal widths where the text asks for them (`makeTextLayout`).
constexpr PreferredFace interfaceFace{"Inter", "fonts-inter"};
constexpr PreferredFace roundedFace{"Quicksand", "fonts-quicksand"};
constexpr PreferredFace roundedMediumFace{"Quicksand Medium", "fonts-quicksand"};

struct FontSet::Fonts {
    FcConfig* config = nullptr;
    PangoFontMap* fontMap = nullptr;
    // The families that draw the preferred faces' roles: the faces themselves, or the
    // system's sans-serif face.
    std::string interfaceFamily;
    std::string roundedFamily;
    std::string roundedMediumFamily;
    std::vector<std::string> substitutions;

    Fonts() = default;
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts() {
        // The font map holds a reference to the configuration of its own, so the order does
        // not matter for correctness; dropping the map first frees its fonts first.
        if (fontMap != nullptr) g_object_unref(fontMap);
        if (config != nullptr) FcConfigDestroy(config);
    }
};

namespace {

constexpr std::string_view fallbackFamilies = "Noto Sans Arabic, Noto Sans Hebrew";

struct PatternRelease {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternRelease>;

Error fontError(FontError code, std::string description) {
    return Error{std::string(fontErrorDomain), static_cast<long>(code), std::move(description)};
}

std::string lowercase(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// What a language tag says about the text's fonts: the CJK collection's regional family and
// the language the shaping engine and the font matching are told.
struct LanguageChoice {
    std::string_view cjkFamily;
    std::string pangoLanguage;
};

// Reads "zh-Hant-TW", "zh_TW.UTF-8", "ja", "sr@latin"... as languageSubtags() does. Only the
// language, the script and the region matter; Han characters take the forms of the reader's region (Simplified Chinese
// unless the script is Hant or the region writes Traditional; Japanese for every language
// that is not Chinese or Korean, which is also what a tag that names no language gets).
LanguageChoice chooseLanguage(std::string_view tag) {
    const std::optional<LanguageSubtags> subtags = languageSubtags(tag);
    if (!subtags) return {"Noto Sans CJK JP", "en"};
    const std::string& language = subtags->language;
    const std::string& region = subtags->region;

    if (language == "zh") {
        bool traditionalRegion = region == "TW" || region == "HK" || region == "MO";
        bool traditional =
            subtags->script == "Hant" || (subtags->script.empty() && traditionalRegion);
        if (!traditional) return {"Noto Sans CJK SC", "zh-cn"};
        if (region == "HK" || region == "MO") return {"Noto Sans CJK HK", "zh-hk"};
        return {"Noto Sans CJK TC", "zh-tw"};
    }
    std::string pangoLanguage = region.empty() ? language : language + "-" + lowercase(region);
    if (language == "ko") return {"Noto Sans CJK KR", pangoLanguage};
    return {"Noto Sans CJK JP", pangoLanguage};
}

PangoWeight pangoWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::regular: return PANGO_WEIGHT_NORMAL;
        case FontWeight::medium: return PANGO_WEIGHT_MEDIUM;
        case FontWeight::semibold: return PANGO_WEIGHT_SEMIBOLD;
        case FontWeight::bold: return PANGO_WEIGHT_BOLD;
    }
    return PANGO_WEIGHT_NORMAL;
}

// Whether the configuration holds a face of `family` (any of the names a face gives itself).
bool hasFamily(FcConfig* config, std::string_view family) {
    PatternPtr pattern(FcPatternCreate());
    const std::string name(family);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, static_cast<char*>(nullptr));
    FcFontSet* found = FcFontList(config, pattern.get(), objects);
    FcObjectSetDestroy(objects);
    const bool present = found != nullptr && found->nfont > 0;
    if (found != nullptr) FcFontSetDestroy(found);
    return present;
}

// The family of the face that the configuration gives for "sans-serif"; none when it holds
// no face at all.
std::optional<std::string> systemSansFamily(FcConfig* config) {
    PatternPtr pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif")));
    if (!pattern) return std::nullopt;
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr match(FcFontMatch(config, pattern.get(), &result));
    FcChar8* family = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch ||
        family == nullptr) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(family));
}

// Whose configuration a font set's is: the process's current one, which a font map uses unless
// told otherwise, or one of its own.
enum class ConfigOwner { process, set };

// Binds a font map to `config` and settles which family draws each preferred face's role.
Result<std::shared_ptr<FontSet::Fonts>> bindFonts(FcConfig* config, ConfigOwner owner) {
    // The holder owns the configuration from here on, whatever fails.
    auto fonts = std::make_shared<FontSet::Fonts>();
    fonts->config = config;
    if (config == nullptr) {
        return std::unexpected(
            fontError(FontError::configuration, "could not create a font configuration"));
    }

    std::optional<std::string> sans;
    for (auto [face, family] :
         {std::pair{interfaceFace, &FontSet::Fonts::interfaceFamily},
          std::pair{roundedFace, &FontSet::Fonts::roundedFamily},
          std::pair{roundedMediumFace, &FontSet::Fonts::roundedMediumFamily}}) {
        if (hasFamily(config, face.family)) {
            (*fonts).*family = face.family;
            continue;
        }
        if (!sans) sans = systemSansFamily(config);
        if (!sans) {
            return std::unexpected(
                fontError(FontError::noFace,
                          "no font is installed that can draw text (the widget prefers \"" +
                              std::string(face.family) + "\", Debian package " +
                              std::string(face.package) + ")"));
        }
        (*fonts).*family = *sans;
        fonts->substitutions.push_back(
            "the face \"" + std::string(face.family) + "\" is not installed (Debian package " +
            std::string(face.package) + "); drawing with \"" + *sans + "\" instead");
    }

    fonts->fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    if (fonts->fontMap == nullptr || !PANGO_IS_FC_FONT_MAP(fonts->fontMap)) {
        return std::unexpected(
            fontError(FontError::configuration, "could not create a font map for FreeType fonts"));
    }
    // Handing a font map a configuration drops its caches and lists every family of it anew;
    // the process's current configuration is the font map's own already.
    if (owner == ConfigOwner::set) {
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(fonts->fontMap), config);
    }
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fonts->fontMap), 72.0);
    return fonts;
}

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using ConfigPtr = std::unique_ptr<FcConfig, ConfigRelease>;

// The font files whose faces `system` lists, from its caches or from its own scan.
std::set<std::string, std::less<>> listedFiles(FcConfig* system) {
    std::set<std::string, std::less<>> files;
    const FcFontSet* faces = FcConfigGetFonts(system, FcSetSystem);
    for (int index = 0; faces != nullptr && index < faces->nfont; ++index) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(faces->fonts[index], FC_FILE, 0, &file) == FcResultMatch &&
            file != nullptr) {
            files.emplace(reinterpret_cast<const char*>(file));
        }
    }
    return files;
}

// The configuration of a pinned set: it holds the faces of `files` and no others, and no rules.
//
// Scanning a file for its faces reads every face's character map, which takes most of a second
// for the CJK collections; the system's font caches already list the faces of the installed
// files, as the same scan made them. So the faces of the files that the system's configuration
// lists are read from its caches: the configuration names their folders, the system's cache
// folders, and a filter that accepts the given files only. Files that no cache lists (not
// installed, or in a folder whose cache is out of date) are scanned; a file whose path holds a
// wildcard of the filter is scanned too, since its pattern would match other files.
struct PinnedConfiguration {
    ConfigPtr config;
    std::vector<const FontFile*> scanned;  // the files to add by scanning, in order
};

PinnedConfiguration pinnedConfiguration(std::span<const FontFile> files) {
    PinnedConfiguration pinned{ConfigPtr(FcConfigCreate()), {}};
    if (!pinned.config) return pinned;

    std::set<std::string, std::less<>> listed;
    ConfigPtr system(FcConfigReference(nullptr));
    if (system) listed = listedFiles(system.get());

    std::string accepted;
    std::set<std::string> folders;
    for (const FontFile& file : files) {
        const std::string path = file.path.string();
        accepted += "<glob>" + escapedXmlText(path) + "</glob>";
        if (listed.contains(path) && path.find_first_of("*?") == std::string::npos) {
            folders.insert(file.path.parent_path().string());
        } else {
            pinned.scanned.push_back(&file);
        }
    }
    if (files.empty()) return pinned;

    std::string document = "<fontconfig>";
    if (!folders.empty()) {
        FcStrList* cacheFolders = FcConfigGetCacheDirs(system.get());
        for (FcChar8* folder = FcStrListNext(cacheFolders); folder != nullptr;
             folder = FcStrListNext(cacheFolders)) {
            document += "<cachedir>" + escapedXmlText(reinterpret_cast<const char*>(folder)) +
                        "</cachedir>";
        }
        FcStrListDone(cacheFolders);
        for (const std::string& folder : folders) {
            document += "<dir>" + escapedXmlText(folder) + "</dir>";
        }
    }
    document += "<selectfont><acceptfont>" + accepted +
                "</acceptfont><rejectfont><glob>*</glob></rejectfont></selectfont></fontconfig>";
    if (!FcConfigParseAndLoadFromMemory(
            pinned.config.get(), reinterpret_cast<const FcChar8*>(document.c_str()), FcTrue) ||
        !FcConfigBuildFonts(pinned.config.get())) {
        // Everything is scanned in a configuration of no rules, as without caches.
        pinned.config.reset(FcConfigCreate());
        pinned.scanned.clear();
        for (const FontFile& file : files) pinned.scanned.push_back(&file);
    }
    return pinned;
}

}  // namespace

std::vector<FontFile> FontSet::preferredFiles() {
    const std::filesystem::path inter = "/usr/share/fonts/opentype/inter";
    const std::filesystem::path quicksand = "/usr/share/fonts/truetype/quicksand";
    const std::filesystem::path noto = "/usr/share/fonts/truetype/noto";
    const std::filesystem::path notoCjk = "/usr/share/fonts/opentype/noto";
    return {
        {inter / "Inter-Regular.otf", "fonts-inter"},
        {inter / "Inter-Medium.otf", "fonts-inter"},
        {inter / "Inter-SemiBold.otf", "fonts-inter"},
        {inter / "Inter-Bold.otf", "fonts-inter"},
        {quicksand / "Quicksand-Regular.ttf", "fonts-quicksand"},
        {quicksand / "Quicksand-Medium.ttf", "fonts-quicksand"},
        {quicksand / "Quicksand-Bold.ttf", "fonts-quicksand"},
        {noto / "NotoSansArabic-Regular.ttf", "fonts-noto-core"},
        {noto / "NotoSansArabic-Bold.ttf", "fonts-noto-core"},
        {noto / "NotoSansHebrew-Regular.ttf", "fonts-noto-core"},
        {noto / "NotoSansHebrew-Bold.ttf", "fonts-noto-core"},
        {notoCjk / "NotoSansCJK-Regular.ttc", "fonts-noto-cjk"},
        {notoCjk / "NotoSansCJK-Bold.ttc", "fonts-noto-cjk"},
    };
}

Result<FontSet> FontSet::load(std::string_view language) {
    // The system's configuration, with the faces listed in its caches: no font file is read
    // until a text needs one of its faces. It is the process's current configuration, loaded
    // here on first use: the font map makes sure that one is loaded too (on a thread of its
    // own), and a configuration of our own beside it would have every configuration file
    // parsed and every cache read twice.
    auto fonts = bindFonts(FcConfigReference(nullptr), ConfigOwner::process);
    if (!fonts) return std::unexpected(fonts.error());
    return FontSet(std::move(*fonts), language);
}

Result<FontSet> FontSet::load(std::span<const FontFile> files, std::string_view language) {
    PinnedConfiguration pinned = pinnedConfiguration(files);
    for (const FontFile& file : files) {
        if (!pinned.config) break;
        std::error_code error;
        bool present = std::filesystem::is_regular_file(file.path, error);
        // FcConfigAppFontAddFile adds every face of a collection and fails for a file that is
        // not there or holds no font it can read; the faces of a cached file are there already.
        const bool scan = std::ranges::find(pinned.scanned, &file) != pinned.scanned.end();
        if (!present || (scan && !FcConfigAppFontAddFile(
                                     pinned.config.get(),
                                     reinterpret_cast<const FcChar8*>(file.path.c_str())))) {
            return std::unexpected(fontError(FontError::missingFontFile,
                                             "the font file \"" + file.path.string() + "\" is " +
                                                 (present ? "not a readable font" : "missing") +
                                                 " (Debian package " + file.package +
                                                 ", installed by scripts/install-deps.sh)"));
        }
    }
    auto fonts = bindFonts(pinned.config.release(), ConfigOwner::set);
    if (!fonts) return std::unexpected(fonts.error());
    return FontSet(std::move(*fonts), language);
}

FontSet::FontSet(std::shared_ptr<const Fonts> fonts, std::string_view language)
    : fonts_(std::move(fonts)) {
    LanguageChoice choice = chooseLanguage(language);
    language_ = pango_language_from_string(choice.pangoLanguage.c_str());
    // The CJK family of the reader's region comes first among the CJK families, so that Han
    // characters take its forms; the others stay in the list for the few characters it lacks.
    fallbackFamilies_ = fallbackFamilies;
    fallbackFamilies_.append(", ").append(choice.cjkFamily);
    for (std::string_view cjk : {"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK SC",
                                 "Noto Sans CJK TC", "Noto Sans CJK HK"}) {
        if (cjk != choice.cjkFamily) fallbackFamilies_.append(", ").append(cjk);
    }
}

const std::vector<std::string>& FontSet::substitutions() const {
    return fonts_->substitutions;
}

// The family that draws a font's own characters: the rounded face's medium weight is a family
// of its own.
std::string_view FontSet::ownFamily(const Font& font) const {
    if (font.design != FontDesign::rounded) return fonts_->interfaceFamily;
    if (font.weight == FontWeight::medium) return fonts_->roundedMediumFamily;
    return fonts_->roundedFamily;
}

FontSet FontSet::withLanguage(std::string_view language) const {
    return FontSet(fonts_, language);
}

PangoFontMap* FontSet::fontMap() const {
    return fonts_->fontMap;
}

std::string FontSet::families(const Font& font) const {
    std::string families(ownFamily(font));
    // The rounded face writes Latin only; Cyrillic and Greek in the rounded design come from
    // the interface face.
    if (font.design == FontDesign::rounded) families.append(", ").append(fonts_->interfaceFamily);
    return families.append(", ").append(fallbackFamilies_);
}

FontDescriptionPtr FontSet::describe(const Font& font) const {
    FontDescriptionPtr description(pango_font_description_new());
    pango_font_description_set_family(description.get(), families(font).c_str());
    pango_font_description_set_weight(description.get(), pangoWeight(font.weight));
    pango_font_description_set_style(description.get(), PANGO_STYLE_NORMAL);
    pango_font_description_set_stretch(description.get(), PANGO_STRETCH_NORMAL);
    // At 72 dots per inch a size in points is a size in user-space units.
    double size = std::max(font.size, 0.0) * PANGO_SCALE;
    pango_font_description_set_size(description.get(), static_cast<gint>(size + 0.5));
    return description;
}

int FontSet::lineHeight(const Font& font) const {
    FontDescriptionPtr description = describe(font);
    pango_font_description_set_family(description.get(), std::string(ownFamily(font)).c_str());
    // The metrics of a context would mix in the fallback faces that the language needs, and
    // those of a context that draws at a scale come out in its device units; the font loaded
    // untransformed gives its own, in points.
    GObjectPtr<PangoContext> context = createContext(LayoutDirection::leftToRight);
    GObjectPtr<PangoFont> face(
        pango_font_map_load_font(fonts_->fontMap, context.get(), description.get()));
    if (!face) return 0;
    PangoFontMetrics* metrics = pango_font_get_metrics(face.get(), language_);
    int height = pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics);
    pango_font_metrics_unref(metrics);
    return height;
}

GObjectPtr<PangoContext> FontSet::createContext(LayoutDirection direction) const {
    GObjectPtr<PangoContext> context(pango_font_map_create_context(fonts_->fontMap));
    pango_context_set_language(context.get(), language_);
    pango_context_set_base_dir(context.get(), direction == LayoutDirection::rightToLeft
                                                  ? PANGO_DIRECTION_RTL
                                                  : PANGO_DIRECTION_LTR);
    pango_context_set_round_glyph_positions(context.get(), FALSE);
    pango_cairo_context_set_resolution(context.get(), 72.0);

    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    return context;
}

}  // namespace oru::platform::views
