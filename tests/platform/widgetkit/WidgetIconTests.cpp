#include "platform/widgetkit/WidgetIcon.hpp"
#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace oru::platform {
namespace {

using Argb = std::array<std::uint8_t, 4>;

Argb pixelAt(const IconPixmap& icon, int x, int y) {
    const auto at = static_cast<std::size_t>((y * icon.width + x) * 4);
    return {icon.argb[at], icon.argb[at + 1], icon.argb[at + 2], icon.argb[at + 3]};
}

WidgetSummary summaryOf(const char* state, std::optional<int> percentage) {
    return WidgetSummary{.text = "", .classes = {state}, .percentage = percentage};
}

// Each size is square, in ARGB32 bytes; its corners are clear. The ring is filled clockwise
// from the top up to the share, in the state's colour, over a faint track; without a figure a
// dot in the middle says the state.
TEST(WidgetIcon, ARingOfTheShareInTheStatesColour) {
    const Argb green{255, 0x4F, 0xB2, 0x86};
    const Argb orange{255, 0xE2, 0x8A, 0x2E};
    const Argb grey{255, 0x9A, 0x9D, 0xA5};
    const Argb clear{0, 0, 0, 0};
    for (const int size : trayIconSizes) {
        SCOPED_TRACE(size);
        const IconPixmap half = summaryIcon(summaryOf("normal", 50), size);
        ASSERT_EQ(half.width, size);
        ASSERT_EQ(half.height, size);
        ASSERT_EQ(half.argb.size(), static_cast<std::size_t>(size * size * 4));
        EXPECT_EQ(pixelAt(half, 0, 0), clear);
        EXPECT_EQ(pixelAt(half, size / 2, size / 2), clear);
        // In the ring's middle: the right half is filled, the left half is the track.
        const int ring = static_cast<int>(size * 0.12);
        EXPECT_EQ(pixelAt(half, size - 1 - ring, size / 2), green);
        const Argb track = pixelAt(half, ring, size / 2);
        EXPECT_NE(track, green);
        EXPECT_GT(track[0], 64);
        EXPECT_LT(track[0], 200);

        EXPECT_EQ(pixelAt(summaryIcon(summaryOf("low", 50), size), size - 1 - ring, size / 2),
                  orange);
        const IconPixmap stale = summaryIcon(summaryOf("stale", std::nullopt), size);
        EXPECT_EQ(pixelAt(stale, size / 2, size / 2), grey);
        EXPECT_EQ(pixelAt(stale, size - 1 - ring, size / 2), track);
    }
    EXPECT_EQ(summaryIcons(summaryOf("normal", 50)).size(), std::size(trayIconSizes));
}

// A host that scales the SVG form itself draws what the tray's pixmaps show: librsvg's
// rendering at each size matches the pixmap of that size, pixel by pixel, up to antialiasing.
TEST(WidgetIcon, TheSvgFormDrawsLikeThePixmaps) {
    const std::filesystem::path renderer = "/usr/bin/rsvg-convert";
    if (!std::filesystem::exists(renderer)) GTEST_SKIP() << "no " << renderer;
    const struct {
        const char* state;
        std::optional<int> percentage;
    } cases[] = {
        {"normal", 50}, {"normal", 100}, {"normal", 0},           {"normal", 83},
        {"low", 3},     {"low", 17},     {"stale", std::nullopt}, {"empty", std::nullopt},
    };
    testing::TemporaryDirectory scratch;
    for (const auto& [state, percentage] : cases) {
        const WidgetSummary summary = summaryOf(state, percentage);
        testing::writeFile(scratch / "icon.svg", summaryIconSvg(summary));
        for (const int size : {16, 32, 48}) {
            SCOPED_TRACE(std::string(state) + " " + std::to_string(percentage.value_or(-1)) +
                         " at " + std::to_string(size));
            const auto drawn = testing::runProgram(
                renderer,
                {"-w", std::to_string(size), "-h", std::to_string(size), "-o",
                 (scratch / "icon.png").string(), (scratch / "icon.svg").string()},
                {}, "");
            ASSERT_EQ(drawn.exitStatus, 0) << drawn.standardError;
            const auto png = testing::readPng(scratch / "icon.png");
            ASSERT_TRUE(png);
            const IconPixmap pixmap = summaryIcon(summary, size);
            int worst = 0;
            long total = 0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    // Both premultiplied, as cairo reads a PNG.
                    const Argb ours = pixelAt(pixmap, x, y);
                    const std::uint32_t theirs = png->at(x, y);
                    for (std::size_t channel = 0; channel < 4; ++channel) {
                        const int value = channel == 0 ? ours[0] : ours[channel] * ours[0] / 255;
                        const int other = static_cast<int>((theirs >> (24 - 8 * channel)) & 0xFF);
                        worst = std::max(worst, std::abs(value - other));
                        total += std::abs(value - other);
                    }
                }
            }
            // Edges differ by their antialiasing, by less than 50 here; a part of the ring in
            // the wrong colour or missing differs by more than 100.
            EXPECT_LE(worst, 64);
            EXPECT_LE(static_cast<double>(total) / (size * size * 4), 4.0);
        }
    }
}

}  // namespace
}  // namespace oru::platform
