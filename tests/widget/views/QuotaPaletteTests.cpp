/*
 * Checks that a palette built for one colour scheme returns that scheme's half of a light and dark
 * pair, both for named colour roles and for raw hexadecimal values. Expected colours are built
 * from separate components, apart from the palette's own conversion.
 */
#include "widget/views/QuotaPalette.hpp"

#include <gtest/gtest.h>

namespace oru {
namespace {

using platform::views::Color;
using platform::views::ColorScheme;

// Components run from 0 to 255 and are divided in floating point, so 54 becomes about 0.212; alpha
// is fixed at 1.
Color rgb(int red, int green, int blue) {
    return Color{red / 255.0, green / 255.0, blue / 255.0, 1.0};
}

TEST(QuotaPalette, ChoosesThePairsValueForTheScheme) {
    const struct {
        const char* name;
        ColorRole role;
        Color light;
        Color dark;
    } cases[] = {
        {"widgetBackground", Colors::widgetBackground, rgb(0xFA, 0xFA, 0xFA),
         rgb(0x26, 0x27, 0x2B)},
        {"primaryText", Colors::primaryText, rgb(0x25, 0x26, 0x28), rgb(0xEF, 0xF0, 0xF2)},
        {"secondaryText", Colors::secondaryText, rgb(0x72, 0x76, 0x7D), rgb(0xA4, 0xA7, 0xAF)},
        {"meterTrack", Colors::meterTrack, rgb(0xEE, 0xEF, 0xF1), rgb(0x34, 0x35, 0x3B)},
        {"meterFill", Colors::meterFill, rgb(0x36, 0x84, 0x63), rgb(0x76, 0xC9, 0xA3)},
        {"lowMeterFill", Colors::lowMeterFill, rgb(0xB3, 0x67, 0x21), rgb(0xE9, 0xB4, 0x7D)},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        EXPECT_EQ(QuotaPalette{ColorScheme::light}.color(given.role), given.light);
        EXPECT_EQ(QuotaPalette{ColorScheme::dark}.color(given.role), given.dark);
    }
}

TEST(QuotaPalette, ConvertsComponentsAndIgnoresTheTopByte) {
    const QuotaPalette light{ColorScheme::light};
    EXPECT_EQ(light.color(0x368463, 0), rgb(54, 132, 99));
    EXPECT_EQ(light.color(0xFAFAFA, 0), rgb(250, 250, 250));
    EXPECT_EQ(light.color(0xFF368463, 0), light.color(0x368463, 0));
    // The dark palette must take the second value and drop its 0xAB; white as the first value
    // would show up a wrong pick.
    EXPECT_EQ(QuotaPalette{ColorScheme::dark}.color(0xFFFFFF, 0xAB26272B), rgb(0x26, 0x27, 0x2B));
}

}  // namespace
}  // namespace oru
