#pragma once

// The tray's item spoken over GDBus, as the session bus module offers it
// (service/outputs/DesktopTray.hpp): the org.kde.StatusNotifierItem object at
// /StatusNotifierItem under a name of its own, org.kde.StatusNotifierItem-<pid>-1, and its menu,
// the com.canonical.dbusmenu object at /MenuBar, written on GDBus directly (a flat menu of a
// few labels needs none of libdbusmenu's machinery). It registers with the watcher whenever
// one takes org.kde.StatusNotifierWatcher, so a watcher that comes late or restarts shows it.

#include "service/outputs/DesktopTray.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace oru::service {

class StatusNotifierItem final : public DesktopTray {
public:
    static std::expected<std::unique_ptr<StatusNotifierItem>, std::string> connect(
        const TrayIdentity& identity, const std::optional<std::string>& busAddress);

    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;
    ~StatusNotifierItem() override;

    void show(const TrayItemState& state) override;
    void observeQuit(std::function<void()> quit) override;
    void observeHost(std::function<void(bool hosted)> hosted) override;

    struct State;

private:
    explicit StatusNotifierItem(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace oru::service
