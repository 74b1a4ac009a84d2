// What one reload costs the widget service in CPU time for its pictures, warm, in one process:
// the stored snapshot read, the timeline built and its shown entry picked, then for the small
// and the medium size the entry's view, its layout, the drawing, the PNG encoding and the file
// replaced on disk. It goes through the functions the service itself calls (the widget's
// declaration as the service serves it, `placedContent`, `layout`, `renderPng`), with the real
// fonts and the widget's string tables from the source tree.
//
// Besides the whole reload it times its two costly parts on their own, for both sizes:
// the timeline, views, layouts and drawings into pixels in memory, and the PNG encoding of
// those pixels (`encodePng`); and of the first, the timeline, views and layouts alone.
//
// Usage: oru_reload_draw_bench [--reloads N] [--describe FILE] | --snapshot
//
// It prints, for each of them, the median CPU time (user and system, of the whole
// process) of an iteration over N iterations, after a few untimed ones:
//   reload_cpu_ms 12.345
//   draw_cpu_ms 3.456
//   layout_cpu_ms 2.345
//   png_cpu_ms 4.567
//   png_bytes 45678   (of both pictures)
// With --describe it also writes the shapes and texts of both drawings to FILE, one a line, for
// the minimal peer program (MinimalDrawPeer.cpp) to draw the same. With --snapshot it prints
// the snapshot document it draws, and nothing else, for other measurements to draw the same.

#include "model/QuotaSnapshot.hpp"
#include "model/WidgetConfig.hpp"
#include "platform/drawing/FontSet.hpp"
#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/drawing/Renderer.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/Error.hpp"
#include "platform/views/Layout.hpp"
#include "platform/widgetkit/ServedWidget.hpp"
#include "platform/widgetkit/TimelineSchedule.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "service/outputs/PictureOutput.hpp"
#include "service/outputs/Placement.hpp"
#include "widget/OruQuotaWidget.hpp"

#include "CpuTime.hpp"

#include <cairo.h>
#include <pango/pango.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#ifndef ORU_WIDGET_RESOURCES_DIR
#error "ORU_WIDGET_RESOURCES_DIR must name the widget's resources in the source tree"
#endif

namespace {

namespace views = oru::platform::views;
using oru::platform::Date;
using oru::platform::Seconds;

constexpr double entrySeconds = 1767225660;  // 2026-01-01T00:01:00Z
using oru::bench::medianCpuMilliseconds;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "oru_reload_draw_bench: %s\n", what.c_str());
    std::exit(EXIT_FAILURE);
}

// Two available reports a minute old, with two windows that reset later the same day and a
// balance, in English: the medium size shows both columns, the small one the first.
std::string snapshotDocument() {
    return R"({
  "updatedAt": 1767225600000,
  "hostCount": 2,
  "locale": "en",
  "reports": [
    {"id": "studio/alpha", "hostName": "studio", "providerName": "Alpha", "plan": "Pro",
     "status": "available", "observedAt": 1767225600000, "balances": [],
     "windows": [
       {"id": "5h", "label": "5 hours", "usedPct": 40, "resetsAt": "2026-01-01T03:00:00Z"},
       {"id": "week", "label": "Week", "usedPct": 27.5, "resetsAt": "2026-01-05T00:00:00Z"}]},
    {"id": "laptop/beta", "hostName": "laptop", "providerName": "Beta", "plan": "Team",
     "status": "available", "observedAt": 1767225600000, "balances": [],
     "windows": [
       {"id": "5h", "label": "5 hours", "usedPct": 88, "resetsAt": "2026-01-01T02:30:00Z"},
       {"id": "week", "label": "Week", "usedPct": 61, "resetsAt": "2026-01-06T00:00:00Z"}]}
  ]
})";
}

// One line per shape and text of the tree, in drawing order, for the peer program.
void describe(const views::LaidOutView& node, const views::FontSet& fonts, std::ostream& out) {
    const auto color = [](const views::Color& c) {
        return std::to_string(c.red) + " " + std::to_string(c.green) + " " +
               std::to_string(c.blue) + " " + std::to_string(c.opacity);
    };
    const auto frame = [&](const views::Rect& rect) {
        return std::to_string(rect.minX()) + " " + std::to_string(rect.minY()) + " " +
               std::to_string(rect.size.width) + " " + std::to_string(rect.size.height);
    };
    const auto shapeName = [](views::ShapeKind kind) {
        return kind == views::ShapeKind::capsule ? "capsule" : "rectangle";
    };
    if (node.shape && node.color) {
        out << "fill " << shapeName(*node.shape) << " " << frame(node.frame) << " "
            << color(*node.color) << "\n";
    }
    if (node.text && !node.text->empty()) {
        const views::FontDescriptionPtr font = fonts.describe(node.font.value_or(views::Font{}));
        char* name = pango_font_description_to_string(font.get());
        std::string text = *node.text;
        std::replace(text.begin(), text.end(), '\n', ' ');
        out << "text " << frame(node.frame) << " " << node.lineLimit.value_or(0) << " "
            << color(node.color.value_or(views::Color{})) << "\t" << name << "\t" << text << "\n";
        g_free(name);
    }
    if (node.clip) out << "clip " << shapeName(*node.clip) << " " << frame(node.frame) << "\n";
    for (const auto& child : node.children) describe(child, fonts, out);
    if (node.clip) out << "unclip\n";
}

}  // namespace

int main(int argc, char** argv) {
    int reloads = 20;
    std::filesystem::path descriptionFile;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == "--reloads" && index + 1 < argc) {
            reloads = std::max(1, std::atoi(argv[++index]));
        } else if (argument == "--describe" && index + 1 < argc) {
            descriptionFile = argv[++index];
        } else if (argument == "--snapshot" && argc == 2) {
            std::fputs(snapshotDocument().c_str(), stdout);
            return EXIT_SUCCESS;
        } else {
            fail("usage: oru_reload_draw_bench [--reloads N] [--describe FILE] | --snapshot");
        }
    }

    // The container, its snapshot and the pictures' directory, in a scratch directory.
    std::string scratchName =
        (std::filesystem::temp_directory_path() / "oru-reload-draw.XXXXXX").string();
    if (::mkdtemp(scratchName.data()) == nullptr) fail("cannot make a scratch directory");
    const std::filesystem::path scratch = scratchName;
    const oru::platform::DefaultFileManager fileManager(
        oru::platform::UserDirectories{.dataHome = scratch / "data"});
    const auto snapshotFile = oru::QuotaSnapshot::fileURL(fileManager);
    if (!snapshotFile) fail("no container for the snapshot");
    if (auto made = fileManager.createDirectory(snapshotFile->parent_path(), true); !made) {
        fail(oru::platform::describe(made.error()));
    }
    if (auto written = fileManager.writeAtomically(snapshotDocument(), *snapshotFile); !written) {
        fail(oru::platform::describe(written.error()));
    }
    const std::filesystem::path pictures = scratch / "pictures";

    const oru::platform::FixedClock clock(Date{Seconds{entrySeconds}});
    const oru::OruQuotaWidget widget;
    const auto configuration = widget.body();
    const auto provider =
        configuration.provider(oru::platform::WidgetEnvironment{clock, fileManager});
    const oru::platform::ServedWidget served = oru::platform::servedWidget(configuration, provider);

    auto fonts = views::FontSet::load();
    if (!fonts) fail(oru::platform::describe(fonts.error()));
    const views::PangoTextMeasurer measurer(*fonts);
    auto bundle = oru::platform::Bundle::open(ORU_WIDGET_RESOURCES_DIR);
    if (!bundle) fail("no widget resources at " ORU_WIDGET_RESOURCES_DIR);
    const std::vector<oru::service::Placement> placements =
        oru::service::placements({}, {oru::service::Appearance::automatic}, served.families);
    const double scale = oru::service::PictureOptions{}.scale;

    const auto environmentFor = [&](const oru::service::Placement& placement) {
        return oru::platform::WidgetRenderingEnvironment{
            .widgetFamily = placement.family,
            .colorScheme = views::ColorScheme::light,
            .mainBundle = bundle,
            .preferredLanguages = {"en"},
            .timeZone = oru::platform::TimeZone{"UTC"},
        };
    };
    // The shown entry's placed tree for a placement, from a timeline just fetched.
    const auto laidOut = [&](const oru::platform::AnyTimeline& timeline, std::size_t entry,
                             const oru::service::Placement& placement) {
        const views::View view = oru::service::placedContent(
            timeline.view(entry, environmentFor(placement)), served.contentMargins);
        return views::layout(view, oru::platform::displaySize(placement.family), measurer);
    };
    const auto fetch = [&]() {
        oru::platform::AnyTimeline timeline = served.timeline();
        const oru::platform::TimelineSchedule schedule{.entryDates = timeline.entryDates(),
                                                       .policy = timeline.policy(),
                                                       .receivedAt = clock.now()};
        const auto entry = schedule.shownEntry(clock.now());
        if (!entry) fail("the timeline shows no entry");
        return std::pair{std::move(timeline), *entry};
    };

    const auto reload = [&] {
        const auto [timeline, entry] = fetch();
        if (auto made = fileManager.createDirectory(pictures, true); !made) {
            fail(oru::platform::describe(made.error()));
        }
        for (const auto& placement : placements) {
            const views::LaidOutView tree = laidOut(timeline, entry, placement);
            const auto file = pictures / (oru::service::fileBaseName(placement) + ".png");
            if (auto drawn = views::renderPng(tree, scale, file, *fonts); !drawn) {
                fail(oru::platform::describe(drawn.error()));
            }
        }
    };
    // Timeline, views and layout alone.
    const auto layingOut = [&] {
        const auto [timeline, entry] = fetch();
        for (const auto& placement : placements) {
            views::LaidOutView tree = laidOut(timeline, entry, placement);
            if (tree.children.empty()) fail("nothing was laid out");
        }
    };
    // Timeline, views, layout and pixels, without the PNG and the file: each tree drawn on an
    // image surface of its own, as `renderPng` draws (the same drawing as `drawInContext`).
    const auto drawing = [&] {
        const auto [timeline, entry] = fetch();
        for (const auto& placement : placements) {
            const views::LaidOutView tree = laidOut(timeline, entry, placement);
            cairo_surface_t* surface = cairo_image_surface_create(
                CAIRO_FORMAT_ARGB32, static_cast<int>(std::ceil(tree.frame.size.width * scale)),
                static_cast<int>(std::ceil(tree.frame.size.height * scale)));
            cairo_t* context = cairo_create(surface);
            cairo_set_antialias(context, CAIRO_ANTIALIAS_GRAY);
            cairo_scale(context, scale, scale);
            const auto drawn = views::drawInContext(context, tree, *fonts);
            cairo_destroy(context);
            cairo_surface_flush(surface);
            cairo_surface_destroy(surface);
            if (!drawn) fail(oru::platform::describe(drawn.error()));
        }
    };
    // The pixels the PNG encoding is timed on, as `renderPng` would encode them.
    std::vector<views::PremultipliedImage> images;
    {
        const auto [timeline, entry] = fetch();
        for (const auto& placement : placements) {
            auto image =
                views::renderPremultiplied(laidOut(timeline, entry, placement), scale, *fonts);
            if (!image) fail(oru::platform::describe(image.error()));
            images.push_back(std::move(*image));
        }
    }
    std::size_t encodedBytes = 0;
    const auto encoding = [&] {
        encodedBytes = 0;
        for (const auto& image : images) {
            auto png = views::encodePng(image);
            if (!png) fail(oru::platform::describe(png.error()));
            encodedBytes += png->size();
        }
    };

    if (!descriptionFile.empty()) {
        std::ofstream out(descriptionFile);
        const auto [timeline, entry] = fetch();
        for (const auto& placement : placements) {
            const auto size = oru::platform::displaySize(placement.family);
            out << "picture " << oru::service::fileBaseName(placement) << " " << size.width << " "
                << size.height << " " << scale << "\n";
            describe(laidOut(timeline, entry, placement), *fonts, out);
        }
        if (!out) fail("cannot write " + descriptionFile.string());
    }

    const double reloadCpu = medianCpuMilliseconds(reloads, reload);
    const double drawCpu = medianCpuMilliseconds(reloads, drawing);
    const double layoutCpu = medianCpuMilliseconds(reloads, layingOut);
    const double pngCpu = medianCpuMilliseconds(reloads, encoding);
    std::printf(
        "reload_cpu_ms %.3f\ndraw_cpu_ms %.3f\nlayout_cpu_ms %.3f\npng_cpu_ms %.3f\n"
        "png_bytes %zu\n",
        reloadCpu, drawCpu, layoutCpu, pngCpu, encodedBytes);

    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    return EXIT_SUCCESS;
}
