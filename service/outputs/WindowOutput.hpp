#pragma once

// Each placement in a window of its own on the desktop (see `DesktopWindow`), drawn at the
// scale of the screen the window is on, and drawn again when it moves to a screen of another
// scale. A window the user closes goes alone: the other windows, and the other outputs, go on,
// and the closed ones come back when the user starts the same service again (`showAgain`).
// Where the user drags a window is kept for the next start (see `WindowPositions`).
//
//   --window                  a window per placement
//   --anchor CORNER --margin N  the corner the windows are laid out from, side by side along
//                             its top or bottom edge, and the points between them and from the
//                             screen's edges

#include "platform/views/LaidOutView.hpp"
#include "service/outputs/DesktopWindow.hpp"
#include "service/outputs/OutputKind.hpp"

#include <string>
#include <vector>

namespace oru::service {

struct WindowOptions {
    WindowAnchor anchor = WindowAnchor::topRight;
    int margin = 16;
};

class WindowKind final : public OutputKind {
public:
    WindowKind() = default;
    explicit WindowKind(WindowOptions options) : options_(options) {}

    [[nodiscard]] const WindowOptions& options() const { return options_; }

    void declare(platform::CommandLineDeclaration& commandLine) const override;
    [[nodiscard]] std::expected<bool, std::string> read(
        const platform::GivenOptions& given) override;
    [[nodiscard]] std::expected<std::unique_ptr<Output>, OutputFailure> open(
        const OutputContext& context) const override;

private:
    WindowOptions options_;
};

// The widest margin around the windows, in points: more leaves no room for a widget on
// ordinary screens.
inline constexpr int maximumMargin = 1000;

// Where windows of these widths (points), laid out side by side from a corner, go along its
// edge, beyond the margin: the first at 0, each next one past the one before it and a margin.
std::vector<int> windowOffsets(const std::vector<int>& widths, int margin);

// What a window says of a laid-out tree: its texts in reading order, one a line.
std::string windowDescription(const platform::views::LaidOutView& tree);

// The outline of a window drawn in `scheme`. Its corners are rounded as widgets on a desktop
// are, in proportion to the widget: 11 % of the small widget's side, and the same for the larger
// families (which are as tall). In the dark scheme a faint light edge sets the widget off a dark
// wallpaper; in the light scheme the widget's own background does.
WindowShape windowShape(platform::views::ColorScheme scheme);

}  // namespace oru::service
