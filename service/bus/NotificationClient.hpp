#pragma once

// The freedesktop notification service spoken over GDBus, as the session bus module offers it
// (service/outputs/DesktopNotifications.hpp). Calls never wait: each notification is sent
// asynchronously, after the server's capabilities (whether it reads markup in a body, whether
// it offers actions) are known. A click on a notification that this client sent opens its URL
// with the desktop's default handler.

#include "service/outputs/DesktopNotifications.hpp"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace oru::service {

class NotificationClient final : public DesktopNotifications {
public:
    // Connects to the user's session bus, or to the bus at `busAddress` when one is given;
    // fails when no bus can be reached. A bus without a notification server is no failure:
    // notifications are then not taken until one comes.
    static std::expected<std::unique_ptr<NotificationClient>, std::string> connect(
        const NotificationSender& sender, const std::optional<std::string>& busAddress);

    NotificationClient(const NotificationClient&) = delete;
    NotificationClient& operator=(const NotificationClient&) = delete;
    ~NotificationClient() override;

    void send(const DesktopNotification& notification,
              std::function<void(std::optional<std::uint32_t>)> sent) override;
    void observeServer(std::function<void()> appeared) override;
    void finish(std::chrono::milliseconds limit) override;

    struct State;

private:
    explicit NotificationClient(std::shared_ptr<State> state);
    std::shared_ptr<State> state_;
};

}  // namespace oru::service
