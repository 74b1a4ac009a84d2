#include "platform/widgetkit/WidgetIcon.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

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

}  // namespace
}  // namespace oru::platform
