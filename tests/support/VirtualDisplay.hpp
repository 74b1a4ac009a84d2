#pragma once

// An X server of the test's own: Xvfb on a display number it picks itself, with no window
// manager, so that windows keep the size and place their program asks for. The test finds a
// window on it by its class, gives it a wallpaper, reads the screen's pixels and clicks (with
// xdotool). Xlib stays in
// VirtualDisplay.cpp: its macros (None, Bool, Status...) clash with other headers.

#include "support/Pixels.hpp"
#include "support/Process.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;  // Xlib's Display

namespace oru::testing {

// Where `program` is found on the PATH, if anywhere.
inline std::optional<std::filesystem::path> findProgram(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string directory; std::getline(directories, directory, ':');) {
        if (directory.empty()) continue;
        const auto candidate = std::filesystem::path(directory) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// A rectangle of the screen, in pixels.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A top-level window of the screen.
struct TopLevel {
    unsigned long id = 0;  // the X window
    ScreenArea area;
    std::string title;  // _NET_WM_NAME
};

class VirtualDisplay {
public:
    // Starts the server and connects to it; throws when it does not come up within 20 s.
    explicit VirtualDisplay(const std::filesystem::path& xvfb);
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    ~VirtualDisplay();

    // The display's name, for DISPLAY: ":N".
    [[nodiscard]] const std::string& name() const { return name_; }

    // Where the viewable top-level window whose class (the instance part of WM_CLASS) is
    // `className` is on the screen, if there is one.
    [[nodiscard]] std::optional<ScreenArea> findWindow(std::string_view className) const;
    // Every viewable top-level window of that class, in stacking order.
    [[nodiscard]] std::vector<TopLevel> windows(std::string_view className) const;

    // The names of the atoms a window's property of type ATOM holds (such as _NET_WM_STATE);
    // none when it has no such property.
    [[nodiscard]] std::vector<std::string> atoms(unsigned long window,
                                                 std::string_view property) const;
    // The 32-bit values of a window's property of any type (such as _MOTIF_WM_HINTS).
    [[nodiscard]] std::vector<unsigned long> values(unsigned long window,
                                                    std::string_view property) const;
    // The input field of the window's WM_HINTS, when it has them and sets it.
    [[nodiscard]] std::optional<bool> acceptsInput(unsigned long window) const;
    // Asks the window to close, as a window manager does (WM_DELETE_WINDOW).
    void requestClose(unsigned long window) const;

    // Covers the screen with one colour (0xRRGGBB), as a wallpaper: the root window's
    // background, and the pixmap that compositing managers draw beneath the windows
    // (_XROOTPMAP_ID).
    void setWallpaper(std::uint32_t color) const;
    // Whether a compositing manager runs: one owns the screen's _NET_WM_CM_S0 selection.
    [[nodiscard]] bool composited() const;

    // What the screen shows in `area`, which lies within the screen, as 0xRRGGBB.
    [[nodiscard]] Pixels capture(ScreenArea area) const;

    // Presses and releases the first mouse button at a point of the screen (with xdotool).
    void click(int x, int y) const;
    // Presses the first mouse button at one point, moves to another and releases it there.
    void drag(int fromX, int fromY, int toX, int toY) const;

private:
    BackgroundProcess server_;
    std::string name_;
    _XDisplay* connection_ = nullptr;
};

}  // namespace oru::testing
