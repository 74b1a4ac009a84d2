/*
 * Draws a summary as a small ring gauge, once as pixels and once as SVG text. Both drawings take
 * their measures, colours and filled share from `ringOf`, so they keep the same proportions. The
 * share runs clockwise from twelve o'clock over a fainter track; without a percentage the track
 * stays whole and a dot sits in the middle. The pixel drawing tests sample points within each
 * pixel to smooth the edges, while the SVG strokes circles and arcs.
 */
#include "platform/widgetkit/WidgetIcon.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

namespace oru::platform {
namespace {

// Channels run from 0 to 1, and the colours are not multiplied by alpha.
struct Rgba {
    double red;
    double green;
    double blue;
    double alpha;
};

// Splits 0xRRGGBB into its channels: 0x4FB286 has red 0x4F, 79 / 255 or about 0.31.
constexpr Rgba rgb(std::uint32_t value, double alpha = 1) {
    return {((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0, (value & 0xFF) / 255.0,
            alpha};
}

// Mid tones, legible on a light panel and on a dark one.
constexpr Rgba normalColor = rgb(0x4FB286);
constexpr Rgba lowColor = rgb(0xE28A2E);
constexpr Rgba quietColor = rgb(0x9A9DA5);
constexpr Rgba trackColor = rgb(0x808080, 0.45);

Rgba stateColor(const WidgetSummary& summary) {
    const auto has = [&](std::string_view name) {
        return std::ranges::find(summary.classes, name) != summary.classes.end();
    };
    // Tested first, so a summary both low and stale keeps the low colour.
    if (has("low")) return lowColor;
    if (has("stale") || has("unavailable") || has("empty")) return quietColor;
    return normalColor;
}

// The ring of an icon `size` units wide, centred in it.
struct Ring {
    double center;
    double outer;  // the radii of its edges
    double inner;
    double dot;  // the radius of the dot said without a figure
    Rgba fill;
    Rgba track;
    std::optional<double> share;  // of the ring filled, from 0 to 1; none without a figure
};

Ring ringOf(const WidgetSummary& summary, double size) {
    Ring ring{};
    ring.center = size / 2;
    // At size 16 the outer radius is 8 - 0.5 = 7.5, the inner one 7.5 - 3.2 = 4.3 and the dot's
    // about 2.37. The lower bounds keep the margin and the ring from getting too thin at smaller
    // sizes.
    ring.outer = ring.center - std::max(0.5, size / 32);
    ring.inner = ring.outer - std::max(2.0, size * 0.2);
    ring.dot = ring.inner * 0.55;
    ring.fill = stateColor(summary);
    if (summary.percentage) ring.share = std::clamp(*summary.percentage, 0, 100) / 100.0;
    // A share that is not nothing shows, however small, at 16 pixels too.
    constexpr double leastArc = 0.06;
    // One percent is thus drawn as 0.06 of the ring, while zero stays empty.
    if (ring.share && *ring.share > 0) ring.share = std::max(*ring.share, leastArc);
    // When low, the whole ring says so.
    ring.track = trackColor;
    if (std::ranges::find(summary.classes, "low") != summary.classes.end()) {
        ring.track = lowColor;
        ring.track.alpha = 0.4;
    }
    return ring;
}

}  // namespace

IconPixmap summaryIcon(const WidgetSummary& summary, int size) {
    IconPixmap icon{.width = size, .height = size, .argb = {}};
    icon.argb.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const Ring ring = ringOf(summary, size);
    constexpr int samples = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba pixel{0, 0, 0, 0};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit at the centres of a 4 by 4 grid in the pixel, at offsets 0.125,
                    // 0.375, 0.625 and 0.875.
                    const double dx = x + (sx + 0.5) / samples - ring.center;
                    const double dy = y + (sy + 0.5) / samples - ring.center;
                    const double radius = std::hypot(dx, dy);
                    std::optional<Rgba> sample;
                    if (radius <= ring.outer && radius >= ring.inner) {
                        // Clockwise from twelve o'clock, from 0 to 1.
                        double turn = std::atan2(dx, -dy) / (2 * std::numbers::pi);
                        // With `dx` first and `dy` negated, the angle starts at the top although y
                        // grows downwards. The left half comes out negative: nine o'clock is -0.25
                        // and becomes 0.75.
                        if (turn < 0) turn += 1;
                        sample = ring.share && turn < *ring.share ? ring.fill : ring.track;
                    } else if (!ring.share && radius <= ring.dot) {
                        sample = ring.fill;
                    }
                    // A sample that hits nothing leaves the pixel more transparent; skipping it
                    // also keeps `mix` from dividing by a zero alpha.
                    if (!sample) continue;
                    Rgba weighted = *sample;
                    weighted.alpha /= samples * samples;
                    // Samples add up: each covers its own part of the pixel.
                    const double alpha = pixel.alpha + weighted.alpha;
                    // Averages by alpha, so the faint track tints a shared pixel less than the
                    // opaque fill does.
                    const auto mix = [&](double a, double b) {
                        return (a * pixel.alpha + b * weighted.alpha) / alpha;
                    };
                    pixel = {mix(pixel.red, weighted.red), mix(pixel.green, weighted.green),
                             mix(pixel.blue, weighted.blue), alpha};
                }
            }
            const auto byte = [](double value) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255));
            };
            // Alpha comes first and the colour stays unmultiplied: a pixel half covered by the
            // fill keeps the fill's colour at alpha 128.
            icon.argb.insert(icon.argb.end(), {byte(pixel.alpha), byte(pixel.red),
                                               byte(pixel.green), byte(pixel.blue)});
        }
    }
    return icon;
}

std::string summaryIconSvg(const WidgetSummary& summary) {
    constexpr double size = 16;
    const Ring ring = ringOf(summary, size);
    const auto number = [](double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        return std::string(text);
    };
    // The buffer holds exactly the hash sign, six digits and the terminator. Alpha is left out
    // here, and `strokeOf` writes it as the opacity.
    const auto colour = [](Rgba color) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02X%02X%02X",
                      static_cast<unsigned>(std::lround(color.red * 255)),
                      static_cast<unsigned>(std::lround(color.green * 255)),
                      static_cast<unsigned>(std::lround(color.blue * 255)));
        return std::string(text);
    };
    // A stroke along the middle of the ring, as wide as the ring.
    const double radius = (ring.outer + ring.inner) / 2;
    const std::string stroke =
        "fill=\"none\" stroke-width=\"" + number(ring.outer - ring.inner) + "\"";
    const auto strokeOf = [&](Rgba color) {
        return stroke + " stroke=\"" + colour(color) + "\" stroke-opacity=\"" +
               number(color.alpha) + "\"";
    };
    const std::string circle = "<circle cx=\"8\" cy=\"8\" r=\"";
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\" "
        "viewBox=\"0 0 16 16\">";
    svg += circle + number(radius) + "\" " + strokeOf(ring.track) + "/>";
    if (!ring.share) {
        svg += circle + number(ring.dot) + "\" fill=\"" + colour(ring.fill) + "\"/>";
    } else if (*ring.share >= 1) {
        // An SVG arc that ends where it starts draws nothing, so a full ring has to be a circle.
        svg += circle + number(radius) + "\" " + strokeOf(ring.fill) + "/>";
    } else if (*ring.share > 0) {
        // An arc clockwise from twelve o'clock.
        const double angle = *ring.share * 2 * std::numbers::pi;
        // The large-arc flag is 1 past half a turn, or the shorter way round would be drawn; the
        // sweep flag 1 means clockwise. A share of 0.25 with radius 5.9 runs from (8, 2.1) to
        // (13.9, 8).
        svg += "<path d=\"M 8 " + number(ring.center - radius) + " A " + number(radius) + " " +
               number(radius) + " 0 " + (*ring.share > 0.5 ? "1" : "0") + " 1 " +
               number(ring.center + radius * std::sin(angle)) + " " +
               number(ring.center - radius * std::cos(angle)) + "\" " + strokeOf(ring.fill) + "/>";
    }
    return svg + "</svg>";
}

std::vector<IconPixmap> summaryIcons(const WidgetSummary& summary) {
    std::vector<IconPixmap> icons;
    // Each size is drawn afresh, not scaled, so the least widths in `ringOf` hold for each.
    for (const int size : trayIconSizes) icons.push_back(summaryIcon(summary, size));
    return icons;
}

}  // namespace oru::platform
