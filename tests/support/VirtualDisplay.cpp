/*
 * Runs an Xvfb server for a test and talks to it as an X client: it lists top-level windows, reads
 * their properties, asks them to close, paints the root background and reads pixels back. The
 * constructor learns the display name from the server's output and opens the one connection that
 * these calls share. Pointer input takes another path: xdotool runs as a separate process with
 * DISPLAY set to the same name.
 */
#include "support/VirtualDisplay.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace oru::testing {

// The server prints its display number on standard output once it accepts clients.
VirtualDisplay::VirtualDisplay(const std::filesystem::path& xvfb)
    : server_(xvfb.string(), {"-displayfd", "1", "-screen", "0", "800x600x24", "-nolisten", "tcp"},
              {}) {
    // Waiting for the newline, not just for some output, makes sure that the number is complete.
    // Output of "99\n" loses its last character below and gives the name ":99".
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
    // The server is asked to end and given up to ten seconds; whether it did is not checked here.
    server_.signal(SIGTERM);
    server_.waitForExit(std::chrono::seconds(10));
}

// Looks only at direct children of the root window, in the stacking order XQueryTree gives, bottom
// first. The name is compared with the first part of WM_CLASS (res_name), not with res_class, and
// must match exactly. A failed query gives an empty list.
std::vector<TopLevel> VirtualDisplay::windows(std::string_view className) const {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(connection_, DefaultRootWindow(connection_), &root, &parent, &children,
                   &count) == 0) {
        return {};
    }
    std::vector<TopLevel> found;
    for (unsigned int at = 0; at < count; ++at) {
        // Windows that exist but are not shown are passed over. As the parent is the root window,
        // x and y are already screen coordinates.
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(connection_, children[at], &attributes) == 0 ||
            attributes.map_state != IsViewable) {
            continue;
        }
        XClassHint hint{};
        // A window without WM_CLASS cannot match, and there are no strings to free for it.
        if (XGetClassHint(connection_, children[at], &hint) == 0) continue;
        if (hint.res_name != nullptr && className == hint.res_name) {
            TopLevel window{
                children[at],
                ScreenArea{attributes.x, attributes.y, attributes.width, attributes.height},
                {}};
            Atom type = 0;
            int format = 0;
            unsigned long length = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            // The length limit counts 32-bit units, so 1024 reads up to 4096 bytes of title. A
            // window without the property still gives Success but null data, and keeps an empty
            // title.
            if (XGetWindowProperty(connection_, children[at],
                                   XInternAtom(connection_, "_NET_WM_NAME", False), 0, 1024, False,
                                   AnyPropertyType, &type, &format, &length, &after,
                                   &data) == Success &&
                data != nullptr) {
                window.title.assign(reinterpret_cast<const char*>(data), length);
            }
            if (data != nullptr) XFree(data);
            found.push_back(std::move(window));
        }
        // XGetClassHint hands both strings to the caller, so they are freed whether or not the
        // window matched.
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    if (children != nullptr) XFree(children);
    return found;
}

// When several windows match, this is the lowest one in the stacking order.
std::optional<ScreenArea> VirtualDisplay::findWindow(std::string_view className) const {
    const std::vector<TopLevel> found = windows(className);
    if (found.empty()) return std::nullopt;
    return found.front().area;
}

// Reads up to 1024 items of a property stored in 32-bit format. A property that is missing or has
// another format gives an empty list, so callers cannot tell these from one that is empty.
std::vector<unsigned long> VirtualDisplay::values(unsigned long window,
                                                  std::string_view property) const {
    Atom type = 0;
    int format = 0;
    unsigned long length = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> read;
    if (XGetWindowProperty(
            connection_, window, XInternAtom(connection_, std::string(property).c_str(), False), 0,
            1024, False, AnyPropertyType, &type, &format, &length, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands 32-bit items as longs, sign-extended.
        const auto* items = reinterpret_cast<const long*>(data);
        // The mask undoes the sign extension: where long has 64 bits, a stored 0xFFFFFFFF arrives
        // as -1 and leaves as 4294967295.
        for (unsigned long at = 0; at < length; ++at) {
            read.push_back(static_cast<unsigned long>(items[at]) & 0xFFFFFFFFul);
        }
    }
    if (data != nullptr) XFree(data);
    return read;
}

// Reads the atom ids through values() and asks the server for each name, keeping their order. The
// property must really hold atoms, since other numbers would be looked up as atoms too.
std::vector<std::string> VirtualDisplay::atoms(unsigned long window,
                                               std::string_view property) const {
    std::vector<std::string> names;
    for (unsigned long atom : values(window, property)) {
        char* atomName = XGetAtomName(connection_, static_cast<Atom>(atom));
        if (atomName != nullptr) {
            names.emplace_back(atomName);
            XFree(atomName);
        }
    }
    return names;
}

// Has three outcomes: none when the window has no WM_HINTS or leaves the input hint unset,
// otherwise the hint's own value.
std::optional<bool> VirtualDisplay::acceptsInput(unsigned long window) const {
    XWMHints* hints = XGetWMHints(connection_, window);
    if (hints == nullptr) return std::nullopt;
    std::optional<bool> input;
    if ((hints->flags & InputHint) != 0) input = hints->input != 0;
    XFree(hints);
    return input;
}

// Sends the message a window manager sends when a user closes a window. It is a request: the
// program decides what to do, and this returns without waiting for it.
void VirtualDisplay::requestClose(unsigned long window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(connection_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] =
        static_cast<long>(XInternAtom(connection_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(connection_, window, False, NoEventMask, &event);
    // Without the flush the event could sit in Xlib's buffer until some later call sends it.
    XFlush(connection_);
}

// Paints a screen-sized pixmap in one colour, makes it the root window's background and publishes
// its id. The top byte of the colour is ignored.
void VirtualDisplay::setWallpaper(std::uint32_t color) const {
    const int screen = DefaultScreen(connection_);
    const Window root = RootWindow(connection_, screen);
    const auto width = static_cast<unsigned int>(DisplayWidth(connection_, screen));
    const auto height = static_cast<unsigned int>(DisplayHeight(connection_, screen));
    // The pixmap stays while this connection does: the server frees it when the test ends.
    const Pixmap wallpaper =
        XCreatePixmap(connection_, root, width, height,
                      static_cast<unsigned int>(DefaultDepth(connection_, screen)));
    GC context = XCreateGC(connection_, wallpaper, 0, nullptr);
    // The screen is 24-bit true colour: the pixel is the colour.
    XSetForeground(connection_, context, color & 0xFFFFFFu);
    XFillRectangle(connection_, wallpaper, context, 0, 0, width, height);
    XFreeGC(connection_, context);
    XSetWindowBackgroundPixmap(connection_, root, wallpaper);
    // Setting a background does not repaint what is already shown; clearing the window does.
    XClearWindow(connection_, root);
    // Programs that draw the wallpaper themselves find its pixmap through these root properties.
    // Xlib expects 32-bit items as an array of longs, which is why the address of the Pixmap can
    // be passed directly.
    for (const char* property : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        XChangeProperty(connection_, root, XInternAtom(connection_, property, False), XA_PIXMAP, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&wallpaper), 1);
    }
    // Waits until the server has handled all of this, so a capture or another client started
    // afterwards meets the new wallpaper.
    XSync(connection_, False);
}

// A compositing manager announces itself by owning this selection, which is named after the
// screen: _NET_WM_CM_S0 for screen 0.
bool VirtualDisplay::composited() const {
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(connection_));
    return XGetSelectionOwner(connection_, XInternAtom(connection_, selection.c_str(), False)) != 0;
}

// The area must lie wholly on the screen, or the X server rejects the request with an error.
Pixels VirtualDisplay::capture(ScreenArea area) const {
    XImage* image = XGetImage(connection_, DefaultRootWindow(connection_), area.x, area.y,
                              static_cast<unsigned int>(area.width),
                              static_cast<unsigned int>(area.height), AllPlanes, ZPixmap);
    if (image == nullptr) throw std::runtime_error("cannot read the screen of " + name_);
    Pixels shot{area.width, area.height, {}};
    shot.pixels.reserve(static_cast<std::size_t>(area.width) *
                        static_cast<std::size_t>(area.height));
    // Row by row from the top left, the order Pixels::at counts on: in a shot 800 wide, (3, 2) is
    // item 2 * 800 + 3 = 1603.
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
    // With --sync the button is pressed only after the pointer has moved. The call returns when
    // xdotool ends, which does not mean that the clicked program has reacted yet.
    const Finished clicked =
        runProgram(xdotool->string(),
                   {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"},
                   {{"DISPLAY", name_}}, "");
    if (clicked.exitStatus != 0) throw std::runtime_error("xdotool: " + clicked.standardError);
}

// Presses the first button at the start, moves in two steps and releases at the end. From (10, 20)
// to (110, 60) the halfway point is (60, 40). The pauses give the program time to handle the press
// and each move before the next event.
void VirtualDisplay::drag(int fromX, int fromY, int toX, int toY) const {
    const auto xdotool = findProgram("xdotool");
    if (!xdotool) throw std::runtime_error("xdotool is not installed (Debian package xdotool)");
    // Through a point halfway, as a hand moves, so that the pointer is seen moving.
    const Finished dragged = runProgram(xdotool->string(),
                                        {"mousemove",
                                         "--sync",
                                         std::to_string(fromX),
                                         std::to_string(fromY),
                                         "mousedown",
                                         "1",
                                         "sleep",
                                         "0.1",
                                         "mousemove",
                                         "--sync",
                                         std::to_string((fromX + toX) / 2),
                                         std::to_string((fromY + toY) / 2),
                                         "sleep",
                                         "0.1",
                                         "mousemove",
                                         "--sync",
                                         std::to_string(toX),
                                         std::to_string(toY),
                                         "sleep",
                                         "0.1",
                                         "mouseup",
                                         "1"},
                                        {{"DISPLAY", name_}}, "");
    if (dragged.exitStatus != 0) throw std::runtime_error("xdotool: " + dragged.standardError);
}

}  // namespace oru::testing
