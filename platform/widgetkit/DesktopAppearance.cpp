/*
 * Builds an appearance object around an empty state; its colour scheme query answers none on each
 * call, so a caller needs a default of its own.
 */
#include "platform/widgetkit/DesktopAppearance.hpp"

// Until the portal is read, no preference is ever known.
namespace platform {

// Must be complete before the move assignment and destructor below, because unique_ptr can delete
// only a complete type.
struct DesktopAppearance::State {};

DesktopAppearance DesktopAppearance::connect(const std::optional<std::string>&) {
    return DesktopAppearance(std::make_unique<State>());
}
DesktopAppearance::DesktopAppearance(std::unique_ptr<State> state) : state_(std::move(state)) {}
DesktopAppearance::DesktopAppearance(DesktopAppearance&&) noexcept = default;
DesktopAppearance& DesktopAppearance::operator=(DesktopAppearance&&) noexcept = default;
DesktopAppearance::~DesktopAppearance() = default;

std::optional<views::ColorScheme> DesktopAppearance::preferredColorScheme() const {
    return std::nullopt;
}
void DesktopAppearance::observeChanges(std::function<void()>) {}

}  // namespace platform
