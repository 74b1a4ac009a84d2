#pragma once

// The entry as an icon in the desktop's tray (DesktopTray.hpp): a ring of the share left of the
// limit that binds, in its state's colour (WidgetIcon.hpp), the bar's tooltip as the item's
// tooltip, needing attention when low, a click opening the usage page, and a menu with each
// shown account on a line, "Open usage page" and "Quit" (which ends the service). Updated when
// the entry changes and when its words change with the clock, never polled. Without a tray on
// the desktop it says so once and goes on; a tray that comes later, or comes back, shows it.
//
//   --tray    the icon in the tray

#include "service/outputs/OutputKind.hpp"

namespace oru::service {

class TrayKind final : public OutputKind {
public:
    void declare(platform::CommandLineDeclaration& commandLine) const override;
    [[nodiscard]] std::expected<bool, std::string> read(
        const platform::GivenOptions& given) override;
    [[nodiscard]] bool drawsPlacements() const override { return false; }
    [[nodiscard]] std::expected<std::unique_ptr<Output>, OutputFailure> open(
        const OutputContext& context) const override;
};

}  // namespace oru::service
