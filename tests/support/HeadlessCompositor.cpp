/*
 * Runs sway without a screen in a temporary directory and acts as its Wayland client to move and
 * click a pointer. The constructor writes the configuration, starts the process, waits for its
 * socket, connects and creates the virtual pointer, and it throws if one of these steps fails.
 * After that, point and click send requests over the shared connection, while screenshot starts a
 * separate program that connects to the same socket. The destructor undoes this in reverse:
 * connection, process, directory.
 */
#include "support/HeadlessCompositor.hpp"

#include <pwd.h>
#include <unistd.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

namespace oru::testing {
namespace {

// The wlr virtual-pointer protocol (version 1), its requests in the protocol's order; only
// what the test sends is used.
extern const wl_interface virtualPointerInterface;
// libwayland looks up one entry per argument, null for those that are not objects. Five is enough
// for the longest signature using it, "uuuuu".
const wl_interface* noTypes[] = {nullptr, nullptr, nullptr, nullptr, nullptr};
const wl_interface* createTypes[] = {&wl_seat_interface, &virtualPointerInterface};
// A request's opcode is its position here, so create_virtual_pointer is 0, the number the
// constructor sends.
const wl_message managerRequests[] = {
    {"create_virtual_pointer", "?on", createTypes},
    {"destroy", "", noTypes},
};
const wl_interface managerInterface = {
    "zwlr_virtual_pointer_manager_v1", 1, 2, managerRequests, 0, nullptr};
// Unsent requests must stay in the table as well: they hold the positions that PointerRequest
// relies on.
const wl_message pointerRequests[] = {
    {"motion", "uff", noTypes},   {"motion_absolute", "uuuuu", noTypes},
    {"button", "uuu", noTypes},   {"axis", "uuf", noTypes},
    {"frame", "", noTypes},       {"axis_source", "u", noTypes},
    {"axis_stop", "uu", noTypes}, {"axis_discrete", "uufi", noTypes},
    {"destroy", "", noTypes},
};
const wl_interface virtualPointerInterface = {"zwlr_virtual_pointer_v1", 1, 9,
                                              pointerRequests,           0, nullptr};
// Indexes into pointerRequests: motion is 0, so motion_absolute is 1, and destroy, the ninth
// entry, is 8.
enum PointerRequest : std::uint32_t { motionAbsolute = 1, button = 2, frame = 4, destroy = 8 };
constexpr std::uint32_t leftButton = 0x110;  // BTN_LEFT

// The time of an input event: milliseconds on a clock that only goes forward.
std::uint32_t now() {
    // The cast keeps the low 32 bits, so the value wraps to 0 about every 49.7 days of clock time.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

// A directory that the compositor's user owns, for its socket and its configuration.
std::filesystem::path makeRuntimeDirectory() {
    // mkdtemp writes the final name over the X characters, hence the writable string that is also
    // the result.
    std::string pattern = (std::filesystem::temp_directory_path() / "oru-sway-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    // mkdtemp lets only the owner in. Run by root, the compositor is started as nobody, who could
    // not enter without this change of owner.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr || ::chown(pattern.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            throw std::runtime_error("cannot give " + pattern + " to the user nobody");
        }
    }
    return pattern;
}

}  // namespace

// The client's side of the connection. Members start out null and are checked on destruction, so
// one that the constructor left half filled is still released properly. The display goes last
// because the proxies belong to it.
struct HeadlessCompositor::Connection {
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_proxy* manager = nullptr;
    wl_proxy* pointer = nullptr;

    // Called for each global the compositor announces, during the constructor's first roundtrip.
    // It binds version 1, the one the tables above describe; manager stays null if no such global
    // turns up.
    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t) {
        auto* self = static_cast<Connection*>(data);
        if (std::string_view(interface) == managerInterface.name) {
            self->manager =
                static_cast<wl_proxy*>(wl_registry_bind(registry, name, &managerInterface, 1));
        }
    }
    static void globalRemoved(void*, wl_registry*, std::uint32_t) {}

    ~Connection() {
        if (pointer != nullptr) {
            // Sends the destroy request and frees the proxy in one call; the manager below is only
            // freed on this side.
            wl_proxy_marshal_flags(pointer, destroy, nullptr, 1, WL_MARSHAL_FLAG_DESTROY);
        }
        if (manager != nullptr) wl_proxy_destroy(manager);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (display != nullptr) wl_display_disconnect(display);
    }
};

// Width and height are in logical pixels, the units of point and click. The output's mode is
// multiplied by the scale: 800 by 600 at scale 2 gives "mode 1600x1200 scale 2".
HeadlessCompositor::HeadlessCompositor(const std::filesystem::path& sway, int width, int height,
                                       int scale, std::optional<std::uint32_t> wallpaper)
    : runtime_(makeRuntimeDirectory()), width_(width), height_(height) {
    const auto config = runtime_ / "config";
    std::string background;
    if (wallpaper) {
        // Room for "#", six digits and the terminator. The mask keeps it to six digits: 0xFF123456
        // becomes "#123456".
        char color[8];
        std::snprintf(color, sizeof color, "#%06X", static_cast<unsigned>(*wallpaper & 0xFFFFFFu));
        background = "output HEADLESS-1 bg " + std::string(color) + " solid_color\n";
    }
    writeFile(config,
              "xwayland disable\n"
              "output HEADLESS-1 mode " +
                  std::to_string(width * scale) + "x" + std::to_string(height * scale) + " scale " +
                  std::to_string(scale) + "\n" + background);
    // Replaces all the permissions, so it has to follow the writing. Reading by others is for
    // nobody, who does not own a file that root wrote.
    std::filesystem::permissions(
        config, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    const std::map<std::string, std::string> environment{
        {"PATH", "/usr/bin:/bin"},    {"XDG_RUNTIME_DIR", runtime_.string()},
        {"WLR_BACKENDS", "headless"}, {"WLR_LIBINPUT_NO_DEVICES", "1"},
        {"WLR_RENDERER", "pixman"},
    };
    // This test must agree with the one in makeRuntimeDirectory, or sway runs as a user who cannot
    // enter its directory. setpriv replaces itself with sway, so the destructor's signal reaches
    // the compositor itself.
    if (::geteuid() == 0) {
        server_ = std::make_unique<BackgroundProcess>(
            "/usr/bin/setpriv",
            std::vector<std::string>{"--reuid=nobody", "--regid=nogroup", "--clear-groups", "--",
                                     sway.string(), "-c", config.string()},
            environment);
    } else {
        server_ = std::make_unique<BackgroundProcess>(
            sway.string(), std::vector<std::string>{"-c", config.string()}, environment);
    }
    // The socket is there once the compositor accepts clients.
    const bool listening = eventually(std::chrono::seconds(20), [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_, error)) {
            const std::string name = entry.path().filename().string();
            // The lock file sits beside the socket under a similar name: "wayland-1" is taken,
            // "wayland-1.lock" is not.
            if (name.starts_with("wayland-") && !name.ends_with(".lock")) {
                socket_ = entry.path();
                return true;
            }
        }
        return false;
    });
    if (!listening) throw std::runtime_error("sway did not start: " + server_->standardError());

    // The socket's file is made a moment before the compositor listens on it: a connection
    // may be refused at first.
    connection_ = std::make_unique<Connection>();
    eventually(std::chrono::seconds(5), [&] {
        // An absolute path is used as it stands, so the test's own XDG_RUNTIME_DIR plays no part.
        connection_->display = wl_display_connect(socket_.c_str());
        return connection_->display != nullptr;
    });
    if (connection_->display == nullptr) {
        throw std::runtime_error("cannot connect to sway at " + socket_.string());
    }
    // Static because libwayland keeps the pointer to the listener rather than a copy.
    static const wl_registry_listener listener{&Connection::global, &Connection::globalRemoved};
    connection_->registry = wl_display_get_registry(connection_->display);
    wl_registry_add_listener(connection_->registry, &listener, connection_.get());
    // Returns once the compositor has answered and the announced globals have been handled, so
    // manager can be checked right after.
    wl_display_roundtrip(connection_->display);
    if (connection_->manager == nullptr) {
        throw std::runtime_error("sway offers no virtual pointer");
    }
    // On the default seat, which gains a pointer with it.
    connection_->pointer = wl_proxy_marshal_flags(connection_->manager, 0, &virtualPointerInterface,
                                                  1, 0, nullptr, nullptr);
    wl_display_roundtrip(connection_->display);
}

// Disconnects first: the compositor's end of the connection goes with it.
HeadlessCompositor::~HeadlessCompositor() {
    connection_.reset();
    if (server_) {
        // Waiting for the exit comes before removing the directory, which sway uses while it runs.
        server_->signal(SIGTERM);
        server_->waitForExit(std::chrono::seconds(10));
    }
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
}

// The image is read into memory before the scratch directory goes at the end of the call.
Pixels HeadlessCompositor::screenshot(const std::filesystem::path& grim) const {
    const TemporaryDirectory scratch;
    const auto file = scratch / "screen.png";
    const Finished taken =
        runProgram(grim.string(), {file.string()}, {{"WAYLAND_DISPLAY", socket_.string()}}, "");
    if (taken.exitStatus != 0) throw std::runtime_error("grim: " + taken.standardError);
    auto shot = readPng(file);
    if (!shot) throw std::runtime_error("grim wrote no PNG");
    // Drops the top byte so that pixels compare as plain colours: 0xFF336699 becomes 0x336699.
    for (std::uint32_t& pixel : shot->pixels) pixel &= 0xFFFFFFu;
    return *shot;
}

// The position is sent as a share of the extents, so the scale does not matter: x 400 of width 800
// is the middle of the output. Coordinates should not be negative, as they are cast to unsigned.
void HeadlessCompositor::point(int x, int y) const {
    wl_proxy_marshal_flags(connection_->pointer, motionAbsolute, nullptr, 1, 0, now(),
                           static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                           static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_));
    wl_proxy_marshal_flags(connection_->pointer, frame, nullptr, 1, 0);
    // Waits until the compositor has handled the requests, though not until its clients have
    // reacted.
    wl_display_roundtrip(connection_->display);
}

void HeadlessCompositor::click(int x, int y) const {
    point(x, y);
    wl_proxy* pointer = connection_->pointer;
    for (const std::uint32_t state :
         {WL_POINTER_BUTTON_STATE_PRESSED, WL_POINTER_BUTTON_STATE_RELEASED}) {
        // Pauses before the press and again before the release, so a click takes at least 100 ms
        // and the two carry different times.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        wl_proxy_marshal_flags(pointer, button, nullptr, 1, 0, now(), leftButton, state);
        wl_proxy_marshal_flags(pointer, frame, nullptr, 1, 0);
        wl_display_roundtrip(connection_->display);
    }
}

}  // namespace oru::testing
