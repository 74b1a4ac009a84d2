#pragma once

// An entry as a small icon, for a panel's tray: a ring of the share its summary's figure
// shows, filled clockwise from the top in the colour of its state (green, orange when low),
// over a faint track that shows on light and dark panels alike (orange too when low; a share
// above nothing fills at least a sliver); without a figure, the track and
// a dot in the state's colour (grey when the data are stale or unavailable or there is nothing
// to show). Drawn here, pixel by pixel with 4x4 samples each, so that a tray needs no drawing
// library.

#include "platform/widgetkit/WidgetSummary.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace oru::platform {

// One size of an icon as a StatusNotifierItem hands it: ARGB32 in network byte order (alpha,
// red, green, blue bytes), not premultiplied, rows from the top.
struct IconPixmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> argb;

    friend bool operator==(const IconPixmap&, const IconPixmap&) = default;
};

// The sizes trays ask for, and their doubles for HiDPI panels, in pixels.
inline constexpr int trayIconSizes[] = {16, 22, 24, 32, 44, 48, 64, 96};

[[nodiscard]] IconPixmap summaryIcon(const WidgetSummary& summary, int size);

// The icon in every size of `trayIconSizes`.
[[nodiscard]] std::vector<IconPixmap> summaryIcons(const WidgetSummary& summary);

// The same icon as an SVG document of 16 by 16 units, for hosts that scale it themselves.
[[nodiscard]] std::string summaryIconSvg(const WidgetSummary& summary);

}  // namespace oru::platform
