/*
 * Loads the system's faces into a drawing, then passes each PNG, SVG or pixel request to the
 * renderer along with that font set.
 */
#include "platform/drawing/PangoDrawing.hpp"

#include "platform/drawing/Renderer.hpp"

namespace oru::platform::views {

Result<std::unique_ptr<Drawing>> PangoDrawing::load() {
    auto fonts = FontSet::load();
    if (!fonts) return std::unexpected(fonts.error());
    // The drawing and its measurer each keep a FontSet, but both share one font map, so text is
    // measured with the faces handed to the renderer.
    return std::make_unique<PangoDrawing>(std::move(*fonts));
}

Result<void> PangoDrawing::writePng(const LaidOutView& root, double scale,
                                    const std::filesystem::path& file) const {
    return renderPng(root, scale, file, fonts_);
}

Result<void> PangoDrawing::writeSvg(const LaidOutView& root,
                                    const std::filesystem::path& file) const {
    return renderSvg(root, file, fonts_);
}

Result<PremultipliedImage> PangoDrawing::pixels(const LaidOutView& root, double scale) const {
    return renderPremultiplied(root, scale, fonts_);
}

}  // namespace oru::platform::views
