#pragma once

// Drawing (Drawing.hpp) with Pango and Cairo, in the faces of the system's font configuration.

#include "platform/drawing/FontSet.hpp"
#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/views/Drawing.hpp"

#include <memory>

namespace oru::platform::views {

class PangoDrawing final : public Drawing {
public:
    // With the system's faces (FontSet::load); fails only when no face can draw at all.
    static Result<std::unique_ptr<Drawing>> load();

    explicit PangoDrawing(FontSet fonts) : fonts_(fonts), measurer_(std::move(fonts)) {}

    [[nodiscard]] const TextMeasurer& measurer() const override { return measurer_; }
    [[nodiscard]] std::vector<std::string> substitutions() const override {
        return fonts_.substitutions();
    }
    [[nodiscard]] Result<void> writePng(const LaidOutView& root, double scale,
                                        const std::filesystem::path& file) const override;
    [[nodiscard]] Result<void> writeSvg(const LaidOutView& root,
                                        const std::filesystem::path& file) const override;
    [[nodiscard]] Result<PremultipliedImage> pixels(const LaidOutView& root,
                                                    double scale) const override;

private:
    FontSet fonts_;
    PangoTextMeasurer measurer_;
};

}  // namespace oru::platform::views
