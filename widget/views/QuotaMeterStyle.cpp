#include "widget/views/QuotaMeterStyle.hpp"

#include "model/QuotaState.hpp"

#include <limits>

namespace oru {

namespace views = oru::platform::views;

views::View QuotaMeterStyle::makeBody(const views::ProgressViewConfiguration& configuration) const {
    const double fraction = configuration.fractionCompleted.value_or(0.0);
    const views::Color fill =
        isLow(fraction) ? palette.color(Colors::lowMeterFill) : palette.color(Colors::meterFill);
    const views::Color track = palette.color(Colors::meterTrack);

    return views::GeometryReader([fraction, fill](views::Size offered) {
               return views::Rectangle()
                   .fill(fill)
                   .frame(fraction * offered.width, offered.height)
                   .frame(views::FlexibleFrame{.maxWidth = std::numeric_limits<double>::infinity(),
                                               .alignment = views::Alignment::leading()});
           })
        .background(views::Rectangle().fill(track))
        .clipShape(views::ShapeKind::capsule)
        .frame(std::nullopt, height);
}

}  // namespace oru
