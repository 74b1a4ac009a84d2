#pragma once

// How a widget's window looks on a screen, compared with the picture file the widget wrote at
// the same scale. Where windows are composited, the picture is cut to a rectangle with rounded
// corners through which what lies beneath shows, and in the dark scheme a light edge one pixel
// wide runs along the outline; elsewhere the window is the plain picture. The comparison looks
// at the points that tell one from the other: the corners, points on their diagonals, the
// middles of the sides and the pixels just inside them, the centre.

#include "support/Pixels.hpp"

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

namespace oru::testing {

struct WindowLook {
    bool rounded = false;
    bool edge = false;          // the light edge along the outline
    std::uint32_t beneath = 0;  // what shows through the corners, 0xRRGGBB
    int scale = 1;              // pixels per point
};

// Where `shown` (the window's pixels on the screen, 0xRRGGBB) does not look as `look` says,
// with `picture`'s pixels (as readPng gives them), one line each; empty when it does.
inline std::string unlike(const Pixels& shown, const Pixels& picture, const WindowLook& look) {
    if (shown.width != picture.width || shown.height != picture.height) {
        return "the window is " + std::to_string(shown.width) + "x" + std::to_string(shown.height) +
               " pixels, its picture " + std::to_string(picture.width) + "x" +
               std::to_string(picture.height) + "\n";
    }
    std::string faults;
    const auto hex = [](std::uint32_t color) {
        char text[16];
        std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color & 0xFFFFFFu));
        return std::string(text);
    };
    const auto drawn = [&](int x, int y) { return picture.at(x, y) & 0xFFFFFFu; };
    const auto expect = [&](int x, int y, std::uint32_t expected, const char* what) {
        if (shown.at(x, y) == expected) return;
        faults += "at " + std::to_string(x) + "," + std::to_string(y) + ": " + hex(shown.at(x, y)) +
                  ", not " + what + " " + hex(expected) + "\n";
    };
    // The edge is the picture lightened by a faint white: every component up a little.
    const auto expectEdge = [&](int x, int y) {
        const std::uint32_t under = drawn(x, y);
        const std::uint32_t seen = shown.at(x, y);
        for (int shift : {0, 8, 16}) {
            const int lighter = static_cast<int>((seen >> shift) & 0xFFu) -
                                static_cast<int>((under >> shift) & 0xFFu);
            if (lighter < 16 || lighter > 64) {
                faults += "at " + std::to_string(x) + "," + std::to_string(y) + ": " + hex(seen) +
                          ", not a faint light edge over " + hex(under) + "\n";
                return;
            }
        }
    };

    const int right = shown.width - 1;
    const int bottom = shown.height - 1;
    // Each corner and the points 3 and 8 points in along its diagonal: the first two lie
    // outside a corner rounded by some 19 points, the last inside it and inside the edge.
    for (const auto& [x, y, inX, inY] :
         {std::tuple{0, 0, 1, 1}, std::tuple{right, 0, -1, 1}, std::tuple{0, bottom, 1, -1},
          std::tuple{right, bottom, -1, -1}}) {
        for (const int in : {0, 3 * look.scale}) {
            const int px = x + in * inX;
            const int py = y + in * inY;
            if (look.rounded) {
                expect(px, py, look.beneath, "what is beneath");
            } else {
                expect(px, py, drawn(px, py), "the picture's");
            }
        }
        const int in = 8 * look.scale;
        expect(x + in * inX, y + in * inY, drawn(x + in * inX, y + in * inY), "the picture's");
    }
    // The middle of each side, and the pixel just inside it.
    for (const auto& [x, y, inX, inY] :
         {std::tuple{shown.width / 2, 0, 0, 1}, std::tuple{shown.width / 2, bottom, 0, -1},
          std::tuple{0, shown.height / 2, 1, 0}, std::tuple{right, shown.height / 2, -1, 0}}) {
        if (look.edge) {
            expectEdge(x, y);
        } else {
            expect(x, y, drawn(x, y), "the picture's");
        }
        expect(x + inX, y + inY, drawn(x + inX, y + inY), "the picture's");
    }
    expect(shown.width / 2, shown.height / 2, drawn(shown.width / 2, shown.height / 2),
           "the picture's");
    return faults;
}

// The part of a screenshot at `x`, `y` of `width` by `height` pixels, which lies within it.
inline Pixels crop(const Pixels& screen, int x, int y, int width, int height) {
    Pixels part{width, height, {}};
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            part.pixels.push_back(screen.at(x + column, y + row));
        }
    }
    return part;
}

}  // namespace oru::testing
