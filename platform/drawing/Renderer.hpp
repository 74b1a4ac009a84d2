#pragma once

// Draws a laid-out view tree with Cairo: as a PNG image at a scale, as an SVG document in
// points, or into pixels in memory.
//
// The drawing covers the root's frame, which the layout makes the widget's size; nothing is
// drawn behind the tree, so whatever it leaves uncovered stays transparent. Each node draws
// itself, then its children in order: a shape fills its frame with its colour (a capsule is a
// rectangle whose ends are half circles, radius half the shorter side); a clip confines the
// children to that shape of the node's frame; a text is laid out as `PangoTextMeasurer`
// measured it, in the node's frame width, and drawn in its colour (black when it has none)
// from the frame's top leading corner. Edges are antialiased.

#include "platform/drawing/FontSet.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/views/Drawing.hpp"
#include "platform/views/LaidOutView.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform::views {

inline constexpr std::string_view renderErrorDomain = "OruRenderErrorDomain";
enum class RenderError : long {
    invalidSize = 1,  // the root's frame or the scale gives no drawable surface
    drawing = 2,      // Cairo failed; the description carries its status
};

// One pixel, its colour not premultiplied by its opacity.
struct Pixel {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t alpha = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// Pixels row by row from the top left.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Pixel> pixels;

    [[nodiscard]] Pixel at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
};

// Draws the tree into a Cairo context that belongs to someone else (a window's, say): the root's
// frame at the origin of the context's current user space, one point to one unit. The
// context's state is left as it was found.
Result<void> drawInContext(cairo_t* context, const LaidOutView& root, const FontSet& fonts);

// The tree drawn at `scale` pixels per point; the image is the root's frame size times the
// scale, rounded up to whole pixels.
Result<Image> renderImage(const LaidOutView& root, double scale, const FontSet& fonts);

// The tree drawn at `scale` pixels per point, as `renderImage` draws it, in Cairo's own form:
// what a window paints, pixel for pixel what `renderPng` writes.
Result<PremultipliedImage> renderPremultiplied(const LaidOutView& root, double scale,
                                               const FontSet& fonts);

// The pixels as the bytes of a PNG file, as `renderPng` encodes them: 8-bit RGB when every
// pixel is opaque, else RGBA with the colour divided by the opacity (the pixels that Cairo's own
// PNG writer gives), deflated at zlib's fastest level without row filters, which packs a
// widget's flat colours about as small as Cairo's writer in a fraction of its time.
Result<std::string> encodePng(const PremultipliedImage& image);

// The same drawing as a PNG file. The file is replaced in one step (through a temporary file in
// its directory), readable by its owner only, and not synced; on failure nothing is written.
Result<void> renderPng(const LaidOutView& root, double scale, const std::filesystem::path& file,
                       const FontSet& fonts);

// The drawing as an SVG document, one point to one unit of the document; the root's `url`,
// when it has one, makes the whole drawing a link to it. Written like `renderPng`.
Result<void> renderSvg(const LaidOutView& root, const std::filesystem::path& file,
                       const FontSet& fonts);

// The SVG document as text, for those who want it in memory.
Result<std::string> svgDocument(const LaidOutView& root, const FontSet& fonts);

}  // namespace oru::platform::views
