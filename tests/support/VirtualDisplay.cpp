#include "support/VirtualDisplay.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace oru::testing {

// The server prints its display number on standard output once it accepts clients.
VirtualDisplay::VirtualDisplay(const std::filesystem::path& xvfb)
    : server_(xvfb.string(), {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
              {}) {
    const bool announced = eventually(std::chrono::seconds(20),
                                      [&] { return server_.standardOutput().ends_with('\n'); });
    if (!announced) throw std::runtime_error("Xvfb did not start: " + server_.standardError());
    std::string number = server_.standardOutput();
    number.pop_back();
    name_ = ":" + number;
    connection_ = XOpenDisplay(name_.c_str());
    if (connection_ == nullptr) throw std::runtime_error("cannot connect to Xvfb on " + name_);
}

// Disconnects first: Xlib ends the process when its server goes away under it.
VirtualDisplay::~VirtualDisplay() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
    server_.signal(SIGTERM);
    server_.waitForExit(std::chrono::seconds(10));
}

std::optional<ScreenArea> VirtualDisplay::findWindow(std::string_view className) const {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(connection_, DefaultRootWindow(connection_), &root, &parent, &children,
                   &count) == 0) {
        return std::nullopt;
    }
    std::optional<ScreenArea> found;
    for (unsigned int at = 0; at < count && !found; ++at) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(connection_, children[at], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        XClassHint hint{};
        if (XGetClassHint(connection_, children[at], &hint) == 0) continue;
        if (hint.res_name != nullptr && className == hint.res_name) {
            found = ScreenArea{attributes.x, attributes.y, attributes.width, attributes.height};
        }
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children != nullptr) XFree(children);
    return found;
}

Pixels VirtualDisplay::capture(ScreenArea area) const {
    XImage* image = XGetImage(connection_, DefaultRootWindow(connection_), area.x, area.y,
                              static_cast<unsigned int>(area.width),
                              static_cast<unsigned int>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("cannot read the screen of " + name_);
    Pixels shot{area.width, area.height, {}};
    shot.pixels.reserve(static_cast<std::size_t>(area.width) *
                        static_cast<std::size_t>(area.height));
    for (int y = 0; y < area.height; ++y) {
        for (int x = 0; x < area.width; ++x) {
            // The screen is 24-bit true colour, red in the high byte.
            shot.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
        }
    }
    XDestroyImage(image);
    return shot;
}

void VirtualDisplay::click(int x, int y) const {
    const auto xdotool = findProgram("xdotool");
    if (!xdotool) throw std::runtime_error("xdotool is not installed (Debian package xdotool)");
    const Finished clicked =
        runProgram(xdotool->string(),
                   {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"},
                   {{"DISPLAY", name_}}, "");
    if (clicked.exitStatus != 0) throw std::runtime_error("xdotool: " + clicked.standardError);
}

}  // namespace oru::testing
