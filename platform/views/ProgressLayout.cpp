/*
 * Turns a progress value into a view, made by the environment's style or else by the default bar,
 * and lays that view out under a "ProgressView" node of the same size.
 */
#include "platform/views/ProgressLayout.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace oru::platform::views::detail {
namespace {

constexpr double defaultProgressHeight = 4;

// The bar a progress view without a style shows: a capsule track with its leading part filled
// in proportion, in the system's accent blue on a light grey.
View defaultProgressBody(ProgressViewConfiguration configuration) {
    double fraction = configuration.fractionCompleted.value_or(0);
    // NaN is handled first because `std::clamp` would let it through. A missing fraction draws an
    // empty bar.
    fraction = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    return GeometryReader([fraction](Size size) {
               return Rectangle()
                   .fill(Color::rgb(0x0A84FF))
                   .frame(fraction * size.width, std::nullopt)
                   .frame(FlexibleFrame{.maxWidth = infinity, .alignment = Alignment::leading()});
           })
        .frame(std::nullopt, defaultProgressHeight)
        .background(Capsule().fill(Color::rgb(0xE0E0E0)))
        .clipShape(ShapeKind::capsule);
}

}  // namespace

LaidOutView lay(const Layouter& layouter, const ProgressNode& progress, ProposedSize proposal,
                const Environment& environment) {
    ProgressViewConfiguration configuration;
    // A total of zero or less leaves the fraction unset, which also avoids dividing by zero. A
    // style gets the quotient unclamped, so 5 of 4 reaches it as 1.25.
    if (progress.total > 0) configuration.fractionCompleted = progress.value / progress.total;
    const View body = environment.progressViewStyle ? environment.progressViewStyle(configuration)
                                                    : defaultProgressBody(configuration);
    LaidOutView content = layouter(body, proposal, environment);
    LaidOutView node{.type = "ProgressView"};
    node.frame.size = content.frame.size;
    node.children.push_back(std::move(content));
    return node;
}

}  // namespace oru::platform::views::detail
