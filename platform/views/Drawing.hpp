#pragma once

// What draws laid-out trees, and measures their texts for the layout: the one door to the
// libraries that shape text and paint (Pango, Cairo, the fonts). It holds no type of theirs,
// so that a program that only sometimes draws (the widget service writing lines for a bar)
// maps none of them until it draws; see DrawingModule.hpp.

#include "platform/foundation/Error.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/TextMeasurer.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oru::platform::views {

// Pixels as Cairo keeps them: ARGB32, premultiplied by alpha, one native-endian 32-bit word per
// pixel, rows `stride` bytes apart.
struct PremultipliedImage {
    int width = 0;
    int height = 0;
    int stride = 0;
    std::vector<std::uint8_t> bytes;
};

class Drawing {
public:
    Drawing() = default;
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    virtual ~Drawing() = default;

    // How texts are measured, as they are drawn.
    [[nodiscard]] virtual const TextMeasurer& measurer() const = 0;
    // The preferred faces that the system does not have, and what stands in for each, a
    // sentence each, to be said once.
    [[nodiscard]] virtual std::vector<std::string> substitutions() const = 0;

    // The tree drawn at `scale` pixels per point into a PNG file, replaced in one step.
    [[nodiscard]] virtual Result<void> writePng(const LaidOutView& root, double scale,
                                                const std::filesystem::path& file) const = 0;
    // The tree as an SVG document, one point to one unit, replaced in one step.
    [[nodiscard]] virtual Result<void> writeSvg(const LaidOutView& root,
                                                const std::filesystem::path& file) const = 0;
    // The tree drawn at `scale` pixels per point, for a window to paint.
    [[nodiscard]] virtual Result<PremultipliedImage> pixels(const LaidOutView& root,
                                                            double scale) const = 0;
};

// Gives a drawing, when a program comes to draw.
using DrawingLoader = std::function<Result<std::unique_ptr<Drawing>>()>;

}  // namespace oru::platform::views
