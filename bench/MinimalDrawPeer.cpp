// The peer of the widget service's reload: a minimal Cairo and Pango program that draws the same
// shapes and texts, encodes the pictures as PNG with Cairo's own writer, and writes each file
// durably (a temporary file, fsync, rename, fsync of the directory). It does no more than that:
// no views, no layout, no measuring; each text is laid out once, as it is drawn, with its font
// and its frame's width, in one Pango context per picture.
//
// What it draws comes from a description that oru_reload_draw_bench writes (--describe): for
// each picture a line "picture NAME WIDTH HEIGHT SCALE", then its shapes, clips and texts in
// drawing order:
//   fill rectangle|capsule X Y WIDTH HEIGHT R G B A
//   clip rectangle|capsule X Y WIDTH HEIGHT      ... unclip
//   text X Y WIDTH HEIGHT LINES R G B A<TAB>FONT DESCRIPTION<TAB>TEXT
//
// Usage: oru_minimal_draw_peer DESCRIPTION [--reloads N | --once DIR]
// It prints, as oru_reload_draw_bench does, the median CPU time of an iteration of all pictures
// drawn, encoded and written (reload_cpu_ms), of drawing alone (draw_cpu_ms) and of encoding
// alone (png_cpu_ms). With --once it draws each picture once into DIR and prints nothing: the
// floor of a fresh process that draws a picture with Cairo and Pango.

#include "CpuTime.hpp"

#include <cairo.h>
#include <fcntl.h>
#include <pango/pangocairo.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using oru::bench::medianCpuMilliseconds;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "oru_minimal_draw_peer: %s\n", what.c_str());
    std::exit(EXIT_FAILURE);
}

struct Command {
    enum class Kind { fill, clip, unclip, text } kind = Kind::fill;
    bool capsule = false;
    double x = 0, y = 0, width = 0, height = 0;
    double red = 0, green = 0, blue = 0, alpha = 1;
    int lines = 0;
    std::string font;
    std::string text;
};

struct Picture {
    std::string name;
    double width = 0, height = 0, scale = 1;
    std::vector<Command> commands;
};

std::vector<Picture> readDescription(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) fail("cannot read " + file.string());
    std::vector<Picture> pictures;
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        std::istringstream words(line.substr(0, tab));
        std::string kind;
        words >> kind;
        if (kind == "picture") {
            Picture picture;
            words >> picture.name >> picture.width >> picture.height >> picture.scale;
            pictures.push_back(picture);
            continue;
        }
        if (pictures.empty()) fail("a drawing command before any picture");
        Command command;
        if (kind == "fill" || kind == "clip") {
            std::string shape;
            words >> shape >> command.x >> command.y >> command.width >> command.height;
            command.capsule = shape == "capsule";
            command.kind = kind == "fill" ? Command::Kind::fill : Command::Kind::clip;
            if (kind == "fill")
                words >> command.red >> command.green >> command.blue >> command.alpha;
        } else if (kind == "unclip") {
            command.kind = Command::Kind::unclip;
        } else if (kind == "text") {
            command.kind = Command::Kind::text;
            words >> command.x >> command.y >> command.width >> command.height >> command.lines >>
                command.red >> command.green >> command.blue >> command.alpha;
            const auto second = line.find('\t', tab + 1);
            if (tab == std::string::npos || second == std::string::npos)
                fail("a text without font");
            command.font = line.substr(tab + 1, second - tab - 1);
            command.text = line.substr(second + 1);
        } else {
            fail("unknown drawing command: " + kind);
        }
        pictures.back().commands.push_back(command);
    }
    return pictures;
}

void shapePath(cairo_t* cr, const Command& command) {
    cairo_new_path(cr);
    if (!command.capsule) {
        cairo_rectangle(cr, command.x, command.y, command.width, command.height);
        return;
    }
    const double radius = std::min(command.width, command.height) / 2;
    const double x = command.x, y = command.y, w = command.width, h = command.height;
    constexpr double quarter = std::numbers::pi / 2;
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -quarter, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, quarter);
    cairo_arc(cr, x + radius, y + h - radius, radius, quarter, 2 * quarter);
    cairo_arc(cr, x + radius, y + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cr);
}

cairo_surface_t* draw(const Picture& picture) {
    cairo_surface_t* surface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(picture.width * picture.scale)),
        static_cast<int>(std::ceil(picture.height * picture.scale)));
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, picture.scale, picture.scale);
    PangoContext* context = pango_cairo_create_context(cr);
    pango_cairo_context_set_resolution(context, 72.0);
    for (const Command& command : picture.commands) {
        switch (command.kind) {
            case Command::Kind::fill:
                shapePath(cr, command);
                cairo_set_source_rgba(cr, command.red, command.green, command.blue, command.alpha);
                cairo_fill(cr);
                break;
            case Command::Kind::clip:
                cairo_save(cr);
                shapePath(cr, command);
                cairo_clip(cr);
                break;
            case Command::Kind::unclip: cairo_restore(cr); break;
            case Command::Kind::text: {
                PangoLayout* layout = pango_layout_new(context);
                PangoFontDescription* font =
                    pango_font_description_from_string(command.font.c_str());
                pango_layout_set_font_description(layout, font);
                pango_font_description_free(font);
                pango_layout_set_text(layout, command.text.c_str(),
                                      static_cast<int>(command.text.size()));
                pango_layout_set_width(layout,
                                       static_cast<int>(std::ceil(command.width * PANGO_SCALE)));
                pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
                if (command.lines > 0) {
                    pango_layout_set_height(layout, -command.lines);
                    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                }
                cairo_set_source_rgba(cr, command.red, command.green, command.blue, command.alpha);
                cairo_move_to(cr, command.x, command.y);
                pango_cairo_show_layout(cr, layout);
                g_object_unref(layout);
                break;
            }
        }
    }
    g_object_unref(context);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) fail("cannot draw");
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    return surface;
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string encode(cairo_surface_t* surface) {
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface, append, &bytes) != CAIRO_STATUS_SUCCESS) {
        fail("cannot encode a PNG");
    }
    return bytes;
}

// A temporary file beside the target, written and renamed over the target; when `durable`,
// flushed to the disk before the rename, and the directory after it.
void writeFile(const std::string& bytes, const std::filesystem::path& target, bool durable) {
    std::string name = target.filename().string();
    name.insert(0, 1, '.').append(".XXXXXX");
    std::string temporary = (target.parent_path() / name).string();
    const int file = ::mkstemp(temporary.data());
    if (file < 0) fail("cannot make a temporary file");
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = ::write(file, bytes.data() + done, bytes.size() - done);
        if (count <= 0) fail("cannot write");
        done += static_cast<std::size_t>(count);
    }
    if ((durable && ::fsync(file) != 0) || ::close(file) != 0) fail("cannot flush");
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail("cannot rename");
    if (!durable) return;
    const int directory = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (directory < 0 || ::fsync(directory) != 0) fail("cannot flush the directory");
    ::close(directory);
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* usage =
        "usage: oru_minimal_draw_peer DESCRIPTION [--reloads N | --once DIR]";
    if (argc < 2) fail(usage);
    int reloads = 20;
    std::optional<std::filesystem::path> once;
    for (int index = 2; index < argc; ++index) {
        if (std::string(argv[index]) == "--reloads" && index + 1 < argc) {
            reloads = std::max(1, std::atoi(argv[++index]));
        } else if (std::string(argv[index]) == "--once" && index + 1 < argc) {
            once = argv[++index];
        } else {
            fail(usage);
        }
    }
    const std::vector<Picture> pictures = readDescription(argv[1]);
    if (pictures.empty()) fail("the description holds no picture");

    // Once, as a fresh process: every picture drawn, encoded and put in place by a rename, as
    // the widget's `render` command puts its picture, and nothing timed.
    if (once) {
        for (const Picture& picture : pictures) {
            cairo_surface_t* surface = draw(picture);
            writeFile(encode(surface), *once / (picture.name + ".png"), false);
            cairo_surface_destroy(surface);
        }
        return EXIT_SUCCESS;
    }

    std::string scratchName =
        (std::filesystem::temp_directory_path() / "oru-minimal-draw.XXXXXX").string();
    if (::mkdtemp(scratchName.data()) == nullptr) fail("cannot make a scratch directory");
    const std::filesystem::path scratch = scratchName;

    const auto reload = [&] {
        for (const Picture& picture : pictures) {
            cairo_surface_t* surface = draw(picture);
            writeFile(encode(surface), scratch / (picture.name + ".png"), true);
            cairo_surface_destroy(surface);
        }
    };
    std::vector<cairo_surface_t*> surfaces(pictures.size(), nullptr);
    const auto drawing = [&] {
        for (std::size_t index = 0; index < pictures.size(); ++index) {
            if (surfaces[index] != nullptr) cairo_surface_destroy(surfaces[index]);
            surfaces[index] = draw(pictures[index]);
        }
    };
    std::size_t encodedBytes = 0;
    const auto encoding = [&] {
        encodedBytes = 0;
        for (cairo_surface_t* surface : surfaces) encodedBytes += encode(surface).size();
    };

    const double reloadCpu = medianCpuMilliseconds(reloads, reload);
    const double drawCpu = medianCpuMilliseconds(reloads, drawing);
    const double pngCpu = medianCpuMilliseconds(reloads, encoding);
    std::printf("reload_cpu_ms %.3f\ndraw_cpu_ms %.3f\npng_cpu_ms %.3f\npng_bytes %zu\n", reloadCpu,
                drawCpu, pngCpu, encodedBytes);

    for (cairo_surface_t* surface : surfaces) cairo_surface_destroy(surface);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return EXIT_SUCCESS;
}
