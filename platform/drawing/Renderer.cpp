#include "platform/drawing/Renderer.hpp"

#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/XmlText.hpp"

#include <cairo-svg.h>
#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

namespace oru::platform::views {
namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceRelease>;

struct CairoRelease {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoRelease>;

// Cairo's image surfaces are at most this many pixels wide and high.
constexpr double maximumPixels = 32767;

Error renderError(RenderError code, std::string description) {
    return Error{std::string(renderErrorDomain), static_cast<long>(code), std::move(description)};
}

Result<void> checkStatus(cairo_status_t status, std::string_view what) {
    if (status == CAIRO_STATUS_SUCCESS) return {};
    std::string description = "could not ";
    description.append(what).append(": ").append(cairo_status_to_string(status));
    return std::unexpected(renderError(RenderError::drawing, std::move(description)));
}

// A rectangle, or a capsule: its ends half circles whose radius is half the shorter side.
void addShapePath(cairo_t* cr, const Rect& frame, ShapeKind shape) {
    const double x = frame.minX();
    const double y = frame.minY();
    const double width = frame.size.width;
    const double height = frame.size.height;
    cairo_new_path(cr);
    if (shape == ShapeKind::rectangle || width <= 0 || height <= 0) {
        cairo_rectangle(cr, x, y, width, height);
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    const double radius = std::min(width, height) / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + width - radius, y + radius, radius, -quarter, 0);
    cairo_arc(cr, x + width - radius, y + height - radius, radius, 0, quarter);
    cairo_arc(cr, x + radius, y + height - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

void setColor(cairo_t* cr, const Color& color) {
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.opacity);
}

void drawText(cairo_t* cr, const LaidOutView& node, const FontSet& setFonts) {
    // The faces and glyph forms of the text's own language, as it was measured with.
    const FontSet fonts = node.language.empty() ? setFonts : setFonts.withLanguage(node.language);
    GObjectPtr<PangoContext> context = fonts.createContext(node.direction);
    // The context takes the surface's font options under its own and the current transform,
    // so glyphs are rasterised for the scale they are drawn at.
    pango_cairo_update_context(cr, context.get());
    TextLayoutRequest request{*node.text,
                              node.font.value_or(Font{}),
                              node.frame.size.width,
                              node.lineLimit,
                              node.direction,
                              std::nullopt,
                              node.language};
    GObjectPtr<PangoLayout> layout = makeTextLayout(fonts, context.get(), request);
    setColor(cr, node.color.value_or(Color{}));
    cairo_move_to(cr, node.frame.minX(), node.frame.minY());
    pango_cairo_show_layout(cr, layout.get());
}

void draw(cairo_t* cr, const LaidOutView& node, const FontSet& fonts) {
    if (node.shape && node.color) {
        addShapePath(cr, node.frame, *node.shape);
        setColor(cr, *node.color);
        cairo_fill(cr);
    }
    if (node.text && !node.text->empty()) drawText(cr, node, fonts);

    if (node.clip) {
        cairo_save(cr);
        addShapePath(cr, node.frame, *node.clip);
        cairo_clip(cr);
    }
    for (const LaidOutView& child : node.children) draw(cr, child, fonts);
    if (node.clip) cairo_restore(cr);
}

// Draws the tree on `surface`, `scale` device units to a point, the root's frame at the origin.
Result<void> drawTree(cairo_surface_t* surface, const LaidOutView& root, double scale,
                      const FontSet& fonts) {
    CairoPtr cr(cairo_create(surface));
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_scale(cr.get(), scale, scale);
    cairo_translate(cr.get(), -root.frame.minX(), -root.frame.minY());
    draw(cr.get(), root, fonts);
    if (auto drawn = checkStatus(cairo_status(cr.get()), "draw the view tree"); !drawn) {
        return drawn;
    }
    cairo_surface_flush(surface);
    return checkStatus(cairo_surface_status(surface), "draw the view tree");
}

Result<SurfacePtr> drawImageSurface(const LaidOutView& root, double scale, const FontSet& fonts) {
    const double width = std::ceil(root.frame.size.width * scale);
    const double height = std::ceil(root.frame.size.height * scale);
    // Written so that NaN fails too.
    if (!(scale > 0 && width >= 1 && height >= 1 && width <= maximumPixels &&
          height <= maximumPixels)) {
        return std::unexpected(renderError(RenderError::invalidSize,
                                           "cannot draw a frame of " +
                                               std::to_string(root.frame.size.width) + " by " +
                                               std::to_string(root.frame.size.height) +
                                               " points at scale " + std::to_string(scale)));
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                  static_cast<int>(height)));
    if (auto created = checkStatus(cairo_surface_status(surface.get()), "create an image");
        !created) {
        return std::unexpected(created.error());
    }
    if (auto drawn = drawTree(surface.get(), root, scale, fonts); !drawn) {
        return std::unexpected(drawn.error());
    }
    return surface;
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Makes everything inside the document's root element a link to `url`. The link names its
// target both ways, `href` for readers of SVG 2 and `xlink:href` for readers of SVG 1.1.
Result<std::string> wrapInLink(std::string document, std::string_view url) {
    std::size_t start = document.find("<svg");
    std::size_t startEnd = start == std::string::npos ? start : document.find('>', start);
    std::size_t end = document.rfind("</svg>");
    if (startEnd == std::string::npos || end == std::string::npos || end < startEnd) {
        return std::unexpected(renderError(RenderError::drawing,
                                           "could not find the root element of the SVG document"));
    }
    std::string escaped = escapedXmlText(url);
    document.insert(end, "</a>\n");
    document.insert(startEnd + 1, "\n<a xlink:href=\"" + escaped + "\" href=\"" + escaped + "\">");
    std::string_view startTag(document.data() + start, startEnd - start);
    if (startTag.find("xmlns:xlink=") == std::string_view::npos) {
        document.insert(startEnd, " xmlns:xlink=\"http://www.w3.org/1999/xlink\"");
    }
    return document;
}

// PNG encoding. Cairo's own writer filters every row all five ways to pick the smallest and
// deflates at zlib's default level: about ten milliseconds for a medium picture at scale 2. A
// widget's picture is mostly flat colour, which deflate's fastest level packs about as small
// with no filter at all, in a fraction of that time. The pixels are written as Cairo's writer
// writes them: 8-bit RGB when every pixel is opaque, else RGBA with the colour divided by the
// opacity (rounded to nearest, transparent pixels all zeros), and a white background chunk.
constexpr int pngDeflateLevel = 1;

void appendBigEndian(std::string& out, std::uint32_t value) {
    const char bytes[4] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 8), static_cast<char>(value)};
    out.append(bytes, 4);
}

// A chunk: its length, its type and data, and the CRC of the type and data.
void appendChunk(std::string& out, std::string_view type, std::string_view data) {
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.append(type).append(data);
    const auto* checked = reinterpret_cast<const Bytef*>(out.data() + start);
    appendBigEndian(out, static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), checked,
                                                          static_cast<uInt>(out.size() - start))));
}

// The pixel at `x` of a row of ARGB32 pixels: one native-endian 32-bit word, its colour
// premultiplied by its alpha.
std::uint32_t pixelAt(const unsigned char* row, int x) {
    std::uint32_t word = 0;
    std::memcpy(&word, row + static_cast<std::ptrdiff_t>(x) * 4, 4);
    return word;
}

// A premultiplied colour channel divided by the pixel's alpha, rounded to nearest; 0 for a
// transparent pixel.
std::uint8_t unpremultiplied(std::uint32_t channel, std::uint32_t alpha) {
    if (alpha == 0) return 0;
    return static_cast<std::uint8_t>(
        std::min<std::uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

bool isOpaque(const unsigned char* data, int width, int height, int stride) {
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            if ((pixelAt(row, x) >> 24) != 0xFFu) return false;
        }
    }
    return true;
}

// One row of ARGB32 pixels (native-endian words, premultiplied) as PNG samples after the
// filter byte 0 (none): RGB, or RGBA unpremultiplied.
void convertRow(const unsigned char* source, int width, bool opaque, unsigned char* out) {
    *out++ = 0;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t word = pixelAt(source, x);
        const std::uint32_t alpha = word >> 24;
        const std::uint32_t red = (word >> 16) & 0xFFu;
        const std::uint32_t green = (word >> 8) & 0xFFu;
        const std::uint32_t blue = word & 0xFFu;
        if (opaque) {
            *out++ = static_cast<unsigned char>(red);
            *out++ = static_cast<unsigned char>(green);
            *out++ = static_cast<unsigned char>(blue);
        } else if (alpha == 0) {
            out = std::fill_n(out, 4, static_cast<unsigned char>(0));
        } else {
            *out++ = unpremultiplied(red, alpha);
            *out++ = unpremultiplied(green, alpha);
            *out++ = unpremultiplied(blue, alpha);
            *out++ = static_cast<unsigned char>(alpha);
        }
    }
}

struct DeflateEnd {
    void operator()(z_stream* stream) const { deflateEnd(stream); }
};

Result<std::string> encodePixels(const unsigned char* data, int width, int height, int stride) {
    const auto failed = [](std::string_view why) {
        return std::unexpected(renderError(
            RenderError::drawing, "could not encode the image as PNG: " + std::string(why)));
    };
    if (width <= 0 || height <= 0) return failed("the image is empty");
    const bool opaque = isOpaque(data, width, height, stride);
    const std::size_t rowLength = 1 + static_cast<std::size_t>(width) * (opaque ? 3 : 4);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    // 8 bits a sample, RGB or RGBA, deflate, adaptive filtering (rows name their filter), no
    // interlacing.
    header += {8, static_cast<char>(opaque ? 2 : 6), 0, 0, 0};
    appendChunk(png, "IHDR", header);
    // White: red, green and blue each 255, as 16-bit numbers.
    appendChunk(png, "bKGD", std::string_view("\x00\xff\x00\xff\x00\xff", 6));

    z_stream stream{};
    if (deflateInit(&stream, pngDeflateLevel) != Z_OK) return failed("zlib could not start");
    const std::unique_ptr<z_stream, DeflateEnd> ending(&stream);
    std::vector<unsigned char> row(rowLength);
    // A widget's picture packs to a few per cent of its samples; the room doubles as needed.
    std::string compressed(
        std::max<std::size_t>(rowLength * static_cast<std::size_t>(height) / 16, 4096), '\0');
    for (int y = 0; y < height; ++y) {
        convertRow(data + static_cast<std::ptrdiff_t>(y) * stride, width, opaque, row.data());
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            if (stream.total_out == compressed.size()) compressed.resize(2 * compressed.size());
            stream.next_out = reinterpret_cast<Bytef*>(compressed.data() + stream.total_out);
            stream.avail_out = static_cast<uInt>(std::min<std::size_t>(
                compressed.size() - stream.total_out, std::numeric_limits<uInt>::max()));
            const int status = deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) return failed("zlib could not compress");
            if (flush == Z_FINISH ? status == Z_STREAM_END
                                  : stream.avail_in == 0 && stream.avail_out != 0) {
                break;
            }
        }
    }
    compressed.resize(stream.total_out);
    // A chunk holds less than 2 GiB; the image data may run on over several.
    constexpr std::size_t longestChunk = std::size_t{1} << 30;
    for (std::size_t at = 0; at < compressed.size(); at += longestChunk) {
        appendChunk(png, "IDAT", std::string_view(compressed).substr(at, longestChunk));
    }
    appendChunk(png, "IEND", {});
    return png;
}

// The image surface's pixels as the bytes of a PNG file.
Result<std::string> encodeSurface(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    return encodePixels(
        cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
        cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface));
}

Result<void> writeFile(std::string_view bytes, const std::filesystem::path& file) {
    // The file manager finds the temporary file's directory from the path, so the path must
    // name one even for a bare file name.
    std::error_code error;
    std::filesystem::path target = std::filesystem::absolute(file, error);
    if (error) {
        return std::unexpected(posixError(error.value(), "could not write " + file.string()));
    }
    // Replaced in one step, which is all that readers of a picture need: they find the previous
    // one or the new one, whole. A picture is not synced to the disk: it is derived, drawn anew
    // whenever it is wanted (the widget service draws all of its pictures at every start), and
    // waiting for the disk held every new picture up by a few milliseconds.
    return replaceFile(bytes, target, Durability::cached);
}

}  // namespace

Result<void> drawInContext(cairo_t* context, const LaidOutView& root, const FontSet& fonts) {
    cairo_save(context);
    cairo_translate(context, -root.frame.minX(), -root.frame.minY());
    draw(context, root, fonts);
    cairo_restore(context);
    return checkStatus(cairo_status(context), "draw the view tree");
}

Result<Image> renderImage(const LaidOutView& root, double scale, const FontSet& fonts) {
    auto surface = drawImageSurface(root, scale, fonts);
    if (!surface) return std::unexpected(surface.error());
    cairo_surface_t* raw = surface->get();

    Image image;
    image.width = cairo_image_surface_get_width(raw);
    image.height = cairo_image_surface_get_height(raw);
    const int stride = cairo_image_surface_get_stride(raw);
    const unsigned char* data = cairo_image_surface_get_data(raw);
    image.pixels.reserve(static_cast<std::size_t>(image.width) *
                         static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t word = pixelAt(row, x);
            const std::uint32_t alpha = word >> 24;
            auto channel = [&](int shift) {
                return unpremultiplied((word >> shift) & 0xFFu, alpha);
            };
            image.pixels.push_back(
                Pixel{channel(16), channel(8), channel(0), static_cast<std::uint8_t>(alpha)});
        }
    }
    return image;
}

Result<PremultipliedImage> renderPremultiplied(const LaidOutView& root, double scale,
                                               const FontSet& fonts) {
    auto surface = drawImageSurface(root, scale, fonts);
    if (!surface) return std::unexpected(surface.error());
    cairo_surface_t* raw = surface->get();
    PremultipliedImage image;
    image.width = cairo_image_surface_get_width(raw);
    image.height = cairo_image_surface_get_height(raw);
    image.stride = cairo_image_surface_get_stride(raw);
    const unsigned char* data = cairo_image_surface_get_data(raw);
    image.bytes.assign(data, data + static_cast<std::ptrdiff_t>(image.stride) * image.height);
    return image;
}

Result<std::string> encodePng(const PremultipliedImage& image) {
    if (image.bytes.size() < static_cast<std::size_t>(std::max(image.stride, 0)) *
                                 static_cast<std::size_t>(std::max(image.height, 0))) {
        return std::unexpected(renderError(RenderError::invalidSize, "the image lacks pixels"));
    }
    return encodePixels(image.bytes.data(), image.width, image.height, image.stride);
}

Result<void> renderPng(const LaidOutView& root, double scale, const std::filesystem::path& file,
                       const FontSet& fonts) {
    auto surface = drawImageSurface(root, scale, fonts);
    if (!surface) return std::unexpected(surface.error());
    auto bytes = encodeSurface(surface->get());
    if (!bytes) return std::unexpected(bytes.error());
    return writeFile(*bytes, file);
}

Result<std::string> svgDocument(const LaidOutView& root, const FontSet& fonts) {
    const double width = root.frame.size.width;
    const double height = root.frame.size.height;
    if (!(width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height))) {
        return std::unexpected(renderError(
            RenderError::invalidSize, "cannot draw a frame of " + std::to_string(width) + " by " +
                                          std::to_string(height) + " points"));
    }
    std::string document;
    SurfacePtr surface(
        cairo_svg_surface_create_for_stream(appendToString, &document, width, height));
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PT);
    if (auto drawn = drawTree(surface.get(), root, 1.0, fonts); !drawn) {
        return std::unexpected(drawn.error());
    }
    // The document is complete only once the surface is finished.
    cairo_surface_finish(surface.get());
    if (auto finished = checkStatus(cairo_surface_status(surface.get()), "write the SVG");
        !finished) {
        return std::unexpected(finished.error());
    }
    if (!root.url) return document;
    return wrapInLink(std::move(document), *root.url);
}

Result<void> renderSvg(const LaidOutView& root, const std::filesystem::path& file,
                       const FontSet& fonts) {
    auto document = svgDocument(root, fonts);
    if (!document) return std::unexpected(document.error());
    return writeFile(*document, file);
}

}  // namespace oru::platform::views
