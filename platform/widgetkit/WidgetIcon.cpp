#include "platform/widgetkit/WidgetIcon.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace oru::platform {
namespace {

struct Rgba {
    double red;
    double green;
    double blue;
    double alpha;
};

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
    if (has("low")) return lowColor;
    if (has("stale") || has("unavailable") || has("empty")) return quietColor;
    return normalColor;
}

}  // namespace

IconPixmap summaryIcon(const WidgetSummary& summary, int size) {
    IconPixmap icon{.width = size, .height = size, .argb = {}};
    icon.argb.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    const double center = size / 2.0;
    const double outer = center - std::max(0.5, size / 32.0);
    const double thickness = std::max(2.0, size * 0.2);
    const double inner = outer - thickness;
    const double dot = inner * 0.55;
    const Rgba fill = stateColor(summary);
    // The share of the ring filled, from 0 to 1; none without a figure.
    std::optional<double> share;
    if (summary.percentage) share = std::clamp(*summary.percentage, 0, 100) / 100.0;
    // A share that is not nothing shows, however small, at 16 pixels too.
    constexpr double leastArc = 0.06;
    if (share && *share > 0) share = std::max(*share, leastArc);
    // When low, the whole ring says so.
    Rgba track = trackColor;
    if (std::ranges::find(summary.classes, "low") != summary.classes.end()) {
        track = lowColor;
        track.alpha = 0.4;
    }

    constexpr int samples = 4;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            Rgba pixel{0, 0, 0, 0};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double dx = x + (sx + 0.5) / samples - center;
                    const double dy = y + (sy + 0.5) / samples - center;
                    const double radius = std::hypot(dx, dy);
                    std::optional<Rgba> sample;
                    if (radius <= outer && radius >= inner) {
                        // Clockwise from twelve o'clock, from 0 to 1.
                        double turn = std::atan2(dx, -dy) / (2 * std::numbers::pi);
                        if (turn < 0) turn += 1;
                        sample = share && turn < *share ? fill : track;
                    } else if (!share && radius <= dot) {
                        sample = fill;
                    }
                    if (!sample) continue;
                    Rgba weighted = *sample;
                    weighted.alpha /= samples * samples;
                    // Samples add up: each covers its own part of the pixel.
                    const double alpha = pixel.alpha + weighted.alpha;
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
            icon.argb.insert(icon.argb.end(), {byte(pixel.alpha), byte(pixel.red),
                                               byte(pixel.green), byte(pixel.blue)});
        }
    }
    return icon;
}

std::vector<IconPixmap> summaryIcons(const WidgetSummary& summary) {
    std::vector<IconPixmap> icons;
    for (const int size : trayIconSizes) icons.push_back(summaryIcon(summary, size));
    return icons;
}

}  // namespace oru::platform
