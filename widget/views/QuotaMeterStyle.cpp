/*
 * Draws a quota meter as a coloured bar over a track, clipped to a capsule. The colours are chosen
 * from the fraction before layout, and the geometry closure captures them by value, so at layout
 * time it only turns the offered size into a bar.
 */
#include "widget/views/QuotaMeterStyle.hpp"

#include "model/QuotaState.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace oru {

namespace views = oru::platform::views;

views::View QuotaMeterStyle::makeBody(const views::ProgressViewConfiguration& configuration) const {
    const double fraction = configuration.fractionCompleted.value_or(0.0);
    const bool low = isLow(fraction);
    const views::Color fill =
        low ? palette.color(Colors::lowMeterFill) : palette.color(Colors::meterFill);
    const views::Color track = palette.color(Colors::meterTrack);
    const std::optional<views::Color> outline =
        low && palette.contrast == views::ColorSchemeContrast::increased
            ? std::optional(palette.color(Colors::primaryText))
            : std::nullopt;

    return views::GeometryReader([fraction, fill, outline](views::Size offered) {
               // A fraction of 0.1 in an offered width of 150 gives a bar 15 wide. With an
               // outline, the inner rectangle is then 13 by 3 at a height of 5; below a width of
               // 2, max keeps the inner width from going negative.
               const double width = fraction * offered.width;
               // The outline is the fill's frame showing around the fill drawn inside it; a fill
               // too narrow for both is all outline.
               const views::View filled =
                   outline ? views::Rectangle()
                                 .fill(fill)
                                 .frame(std::max(width - 2 * outlineWidth, 0.0),
                                        std::max(offered.height - 2 * outlineWidth, 0.0))
                                 .frame(width, offered.height)
                                 .background(views::Rectangle().fill(*outline))
                           : views::Rectangle().fill(fill).frame(width, offered.height);
               // Stretching to the full width with leading alignment keeps the fill at the reading
               // start and leaves the rest of the track visible.
               return filled.frame(
                   views::FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                        .alignment = views::Alignment::leading()});
           })
        .background(views::Rectangle().fill(track))
        .clipShape(views::ShapeKind::capsule)
        .frame(std::nullopt, height);
}

}  // namespace oru
