#pragma once

// A widget on the desktop: a small undecorated window that shows a picture the service drew,
// and that opens the widget's URL with the desktop's URL handler when it is clicked.
//
// The toolkit that makes the windows is loaded only when a window is wanted: the windows live
// in a loadable module (`DesktopWindowModule`), so that the other commands and the picture-only
// service never map it. This header is the whole interface between the two sides, and holds no
// toolkit type: the service draws the picture itself (ARGB32 premultiplied pixels at the
// window's scale) and hands it over with the texts for a tooltip and for screen readers.
//
// Windows live in GLib's default main context: whoever opens one runs that context's main loop
// on the same thread.

#include "platform/foundation/Error.hpp"
#include "platform/foundation/NameTable.hpp"
#include "platform/views/Color.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::service {

using platform::Result;

inline constexpr std::string_view desktopWindowErrorDomain = "OruDesktopWindowErrorDomain";
enum class DesktopWindowError : long {
    noDisplay = 1,  // the windowing system could not be reached
    noModule = 2,   // the window module could not be loaded, or is of another version
};

// The corner of the screen (of the output, on Wayland) that a window is placed from.
enum class WindowAnchor { topLeft, topRight, bottomLeft, bottomRight };

inline constexpr platform::ValueName<WindowAnchor> windowAnchorNames[] = {
    {WindowAnchor::topLeft, "top-left"},
    {WindowAnchor::topRight, "top-right"},
    {WindowAnchor::bottomLeft, "bottom-left"},
    {WindowAnchor::bottomRight, "bottom-right"},
};

std::string_view name(WindowAnchor anchor);
std::optional<WindowAnchor> windowAnchorNamed(std::string_view name);

// A point on the screen, in the toolkit's logical pixels (points at a scale of 1).
struct WindowPosition {
    int x = 0;
    int y = 0;
    friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// Pixels for a window: ARGB32 premultiplied by alpha, one native-endian 32-bit word per pixel,
// rows `stride` bytes apart, drawn at `scale` pixels per point.
struct WindowPicture {
    int width = 0;
    int height = 0;
    int stride = 0;
    int scale = 1;
    std::vector<std::uint8_t> bytes;
};

// The outline of a window where the desktop can show through it (on Wayland, and on X11 while
// a compositing manager runs): the picture is cut to a rectangle with rounded corners, and an
// edge may be drawn along that outline. Elsewhere the window is the picture's plain rectangle.
struct WindowShape {
    double cornerRadius = 0;  // points
    // A line one pixel wide along the inside of the outline, when there is one.
    std::optional<platform::views::Color> edge;
};

// What a window shows: the picture, where a click leads, and what it says in words.
struct WindowContent {
    WindowPicture picture;
    WindowShape shape;
    std::optional<std::string> url;
    std::string accessibleName;  // the widget's display name
    std::string description;     // its texts in reading order, one a line; also the tooltip
};

// Where a window goes and how big it is.
struct WindowRequest {
    std::string title;
    int width = 0;  // points
    int height = 0;
    WindowAnchor anchor = WindowAnchor::topRight;
    int margin = 16;  // points between the window and the screen's edges
    // Points between the anchored edge's margin and this window, along the top or bottom edge:
    // the room taken by the windows laid out before it.
    int offset = 0;
    // Where the user last dragged the window to, if anywhere; restored where windows can be
    // placed freely (X11).
    std::optional<WindowPosition> position;
    // Problems met later (a URL that cannot be opened), in a sentence.
    std::function<void(const std::string&)> report;
};

class DesktopWindow {
public:
    DesktopWindow() = default;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    virtual ~DesktopWindow() = default;

    // Pixels per point of the output the window is on, a whole number with this toolkit.
    [[nodiscard]] virtual int scale() const = 0;

    // Shows `content` from now on. A click on the window opens its URL, when it has one.
    virtual void show(WindowContent content) = 0;

    // Shows the window again after it was closed, where it was.
    virtual void present() = 0;

    // Calls `closed` whenever the user (or the window manager) closes the window; the window
    // then stays hidden until `present`.
    virtual void observeClose(std::function<void()> closed) = 0;
    // Calls `changed` with the new scale when the window moves to an output of another one.
    virtual void observeScale(std::function<void(int)> changed) = 0;
    // Calls `moved` with the window's new position when the user has dragged it.
    virtual void observeMove(std::function<void(WindowPosition)> moved) = 0;
};

// What the module exports, under the name `desktopWindowModuleSymbol`, as a function of no
// arguments returning a pointer to this (as `const void*`, see LoadableModule.hpp). Both sides
// are built together; the version guards against a module left over from another build.
inline constexpr int desktopWindowInterfaceVersion = 4;
inline constexpr const char* desktopWindowModuleSymbol = "oru_desktop_window_module";
struct DesktopWindowModuleEntry {
    int interfaceVersion = 0;
    // Opens a window, empty until its first `show`; fails when no display can be opened.
    Result<std::unique_ptr<DesktopWindow>> (*open)(const WindowRequest& request) = nullptr;
};

// The module's file name.
inline constexpr std::string_view desktopWindowModuleName = "oru-desktop-window.so";

// Where the module of the program at `executable` is looked for (see `moduleLocations`).
std::vector<std::filesystem::path> desktopWindowModuleLocations(
    const std::filesystem::path& executable);

// The window module, loaded into the process for the rest of its life (a toolkit cannot be
// unloaded).
class DesktopWindowModule {
public:
    // Loads the first module found at `locations`.
    static Result<DesktopWindowModule> load(const std::vector<std::filesystem::path>& locations);

    [[nodiscard]] Result<std::unique_ptr<DesktopWindow>> open(const WindowRequest& request) const {
        return entry_->open(request);
    }

private:
    explicit DesktopWindowModule(const DesktopWindowModuleEntry* entry) : entry_(entry) {}
    const DesktopWindowModuleEntry* entry_;
};

}  // namespace oru::service
