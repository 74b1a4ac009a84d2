#pragma once

// A Wayland compositor of the test's own: sway without a screen (its headless backend, drawn in
// software), with one output and nothing else on it, and the layer-shell protocol that desktop
// widgets use. The test takes screenshots of it with grim, and clicks through a virtual pointer
// (the wlr virtual-pointer protocol) of its own, which gives the seat its pointer. sway refuses
// to run as root: under root it runs as "nobody", in a runtime directory of that user's.
// libwayland-client stays in HeadlessCompositor.cpp.

#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

namespace oru::testing {

class HeadlessCompositor {
public:
    // Starts sway with one output of `width` by `height` points at `scale` pixels per point,
    // and a wallpaper of one colour (0xRRGGBB, drawn by swaybg) when one is given; throws when
    // it does not come up within 20 s.
    HeadlessCompositor(const std::filesystem::path& sway, int width, int height, int scale,
                       std::optional<std::uint32_t> wallpaper = std::nullopt);
    HeadlessCompositor(const HeadlessCompositor&) = delete;
    HeadlessCompositor& operator=(const HeadlessCompositor&) = delete;
    ~HeadlessCompositor();

    // The compositor's socket, for WAYLAND_DISPLAY (a full path).
    [[nodiscard]] const std::filesystem::path& socket() const { return socket_; }

    // What the output shows, in pixels, as 0xRRGGBB (with grim).
    [[nodiscard]] Pixels screenshot(const std::filesystem::path& grim) const;

    // Moves the pointer to a point of the output (in points).
    void point(int x, int y) const;
    // Moves the pointer to a point of the output (in points) and clicks the first button there.
    void click(int x, int y) const;

private:
    struct Connection;
    std::filesystem::path runtime_;
    std::filesystem::path socket_;
    int width_;
    int height_;
    std::unique_ptr<BackgroundProcess> server_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace oru::testing
