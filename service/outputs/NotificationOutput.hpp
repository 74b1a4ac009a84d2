#pragma once

// The entry's alerts as desktop notifications (DesktopNotifications.hpp): one when a quota's
// share first falls to each threshold and when it runs out, one when the data have been out of
// date for a while and when they are current again, one when a balance falls to its threshold,
// and, when asked, one when a quota that warned is renewed. Each crossing is announced once,
// however often the same state is published, reloaded or the service restarted: the levels
// announced are kept in $XDG_STATE_HOME/<program>/notifications/alerts.json (AlertMemory.hpp).
// A newer notification of a quota takes the place of the older one on the screen.
//
// Without a session bus or a notification server the output says so once and the service goes
// on; what is owed is delivered when a server comes. A second notifying service (one holds the
// lock of that folder) notifies nothing, so that nobody is told twice.
//
//   --notify                  notifications on
//   --notify-at PERCENT,...   the shares left that warn, from 1 to 99 (default 20,5)
//   --notify-reset            a notification when a quota that warned is renewed
//   --notify-stale MINUTES    how long the data may stay out of date before a notification
//                             (default 30; 0: never)
//   --notify-balance UNIT=AMOUNT   a balance in UNIT warns at or below AMOUNT (repeatable)

#include "service/outputs/OutputKind.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace oru::service {

struct NotificationOptions {
    // Shares left, in percent, from the highest down.
    std::vector<double> shareThresholds{20, 5};
    std::vector<std::pair<std::string, double>> balanceThresholds;
    bool announceRenewals = false;
    // None: data out of date are never announced.
    std::optional<platform::Seconds> staleAfter = platform::Seconds{30 * 60};

    friend bool operator==(const NotificationOptions&, const NotificationOptions&) = default;
};

class NotificationKind final : public OutputKind {
public:
    NotificationKind() = default;
    explicit NotificationKind(NotificationOptions options) : options_(std::move(options)) {}

    [[nodiscard]] const NotificationOptions& options() const { return options_; }

    void declare(platform::CommandLineDeclaration& commandLine) const override;
    [[nodiscard]] std::expected<bool, std::string> read(
        const platform::GivenOptions& given) override;
    [[nodiscard]] bool drawsPlacements() const override { return false; }
    [[nodiscard]] std::expected<std::unique_ptr<Output>, OutputFailure> open(
        const OutputContext& context) const override;

private:
    NotificationOptions options_;
};

}  // namespace oru::service
