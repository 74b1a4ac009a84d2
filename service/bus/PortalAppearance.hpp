#pragma once

// The desktop's appearance read from the freedesktop settings portal over GDBus, as the session
// bus module offers it (service/DesktopAppearance.hpp).

#include "service/DesktopAppearance.hpp"

#include <memory>
#include <optional>
#include <string>

namespace oru::service {

class PortalAppearance final : public DesktopAppearance {
public:
    // Connects to the user's session bus, or to the bus at `busAddress` when one is given.
    static std::unique_ptr<PortalAppearance> connect(
        const std::optional<std::string>& busAddress = std::nullopt);

    PortalAppearance(const PortalAppearance&) = delete;
    PortalAppearance& operator=(const PortalAppearance&) = delete;
    ~PortalAppearance() override;

    [[nodiscard]] std::optional<platform::views::ColorScheme> preferredColorScheme() const override;
    [[nodiscard]] std::optional<platform::views::ColorSchemeContrast> preferredContrast()
        const override;
    void observeChanges(std::function<void()> changed) override;

private:
    struct State;
    explicit PortalAppearance(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace oru::service
