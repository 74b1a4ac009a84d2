/*
 * Sends a view to the `lay` overload for the element it holds. The overload receives this same
 * layouter and lays its own content out through it, so a whole tree shares one set of measurements
 * and one visible area.
 */
#include "platform/views/Layouter.hpp"

#include "platform/views/FrameLayout.hpp"
#include "platform/views/ModifierLayout.hpp"
#include "platform/views/ProgressLayout.hpp"
#include "platform/views/ShapeLayout.hpp"
#include "platform/views/StackLayout.hpp"
#include "platform/views/TextLayout.hpp"

#include <variant>

namespace oru::platform::views::detail {

LaidOutView Layouter::operator()(const View& view, ProposedSize proposal,
                                 const Environment& environment) const {
    // The lambda is compiled for every alternative of the element, so each kind needs a `lay`
    // overload declared by the headers above.
    return std::visit(
        [&](const auto& element) { return lay(*this, element, proposal, environment); },
        view.node().element);
}

}  // namespace oru::platform::views::detail
