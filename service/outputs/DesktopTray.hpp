#pragma once

// An icon in the desktop's tray: a StatusNotifierItem (org.kde.StatusNotifierItem on the
// session bus, registered with the org.kde.StatusNotifierWatcher that KDE Plasma, Xfce's and
// Cinnamon's panels, waybar's tray and Ubuntu's extension run) with its menu
// (com.canonical.dbusmenu), reached through the session bus module (SessionBus.hpp).

#include "platform/widgetkit/WidgetIcon.hpp"
#include "service/outputs/SessionBus.hpp"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oru::service {

// Who the item is: its id among the tray's items, and the theme's icon a host shows when it
// takes no pixmaps.
struct TrayIdentity {
    std::string id;
    std::string iconName;
};

// What the item shows.
struct TrayItemState {
    std::string title;    // its Title, and its tooltip's title
    std::string tooltip;  // its tooltip's text, lines apart
    std::vector<platform::IconPixmap> icons;
    bool needsAttention = false;
    // The menu: a line for each account (not to be chosen), then the two actions.
    std::vector<std::string> menuItems;
    std::string openAction;
    std::string quitAction;
    // Opened by a click on the item, and by the menu's first action.
    std::optional<std::string> url;

    friend bool operator==(const TrayItemState&, const TrayItemState&) = default;
};

class DesktopTray {
public:
    virtual ~DesktopTray() = default;

    // Shows `state` from now on, telling the host what changed.
    virtual void show(const TrayItemState& state) = 0;

    // Calls `quit` from the main loop when the user chooses the menu's second action.
    virtual void observeQuit(std::function<void()> quit) = 0;

    // Calls `hosted` from the main loop with whether a tray took the item: when a watcher
    // registers it (at the start, or when a watcher comes or comes back), and with false when
    // there is none at the start.
    virtual void observeHost(std::function<void(bool hosted)> hosted) = 0;
};

inline constexpr int desktopTrayInterfaceVersion = 1;
inline constexpr const char* desktopTrayModuleSymbol = "oru_desktop_tray_module";
struct DesktopTrayModuleEntry {
    int interfaceVersion = 0;
    // Puts the item on the user's session bus, or on the bus at `busAddress` when one is given;
    // fails, saying why, when there is no bus or the item cannot be served there.
    std::expected<std::unique_ptr<DesktopTray>, std::string> (*connect)(
        const TrayIdentity& identity, const std::optional<std::string>& busAddress) = nullptr;
};

// Loads the first session bus module found at `locations` and puts the item on the bus
// through it; fails, saying why in a sentence.
std::expected<std::unique_ptr<DesktopTray>, std::string> connectDesktopTray(
    const std::vector<std::filesystem::path>& locations, const TrayIdentity& identity);

}  // namespace oru::service
