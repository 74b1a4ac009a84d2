// The widget on a desktop, end to end: the real widget executable runs as windows on an X server
// of the test's own (Xvfb, no window manager): they carry the hints a widget on the desktop
// needs, sit where the options place them, show what the widget draws into its picture files,
// rounded where a compositing manager runs (xcompmgr) and square where none does, open
// "oru://usage" with the desktop's handler for the scheme when clicked, move when dragged and
// come back there at the next start, close one by one, and end cleanly on SIGTERM.

#include "service/outputs/DesktopWindow.hpp"
#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/SchemeHandler.hpp"
#include "support/TemporaryDirectory.hpp"
#include "support/VirtualDisplay.hpp"
#include "support/WindowLook.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oru::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto limit = std::chrono::milliseconds(30s);  // generous: sanitizer builds are slow
constexpr std::uint32_t darkBackground = 0x26272B;
constexpr std::uint32_t wallpaper = 0x2F6B8F;                 // the screen's, beneath the windows
constexpr std::string_view widgetClass = "oru-quota-widget";  // the executable's name
constexpr int screenWidth = 800;                              // VirtualDisplay's screen
constexpr int screenHeight = 600;

// How far apart two colours are: the largest difference of a component.
int distance(std::uint32_t first, std::uint32_t second) {
    int largest = 0;
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((first >> shift) & 0xFFu);
        const int b = static_cast<int>((second >> shift) & 0xFFu);
        largest = std::max(largest, std::abs(a - b));
    }
    return largest;
}

// Whether a running process has mapped a library whose file name contains `name`.
bool mapsLibrary(pid_t pid, std::string_view name) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) return true;
    }
    return false;
}

class WidgetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto xvfb = findProgram("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no display to test on";
        display_ = std::make_unique<VirtualDisplay>(*xvfb);
        display_->setWallpaper(wallpaper);

        installSchemeHandler(home_, opened());
        std::filesystem::create_directories(home_ / "runtime");
        std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(home_ / "output");
    }

    // Whatever the test did, the widget ends cleanly on SIGTERM (and, in a sanitizer build,
    // with no leak found).
    void TearDown() override {
        stop();
        stopCompositor();
        display_.reset();
    }

    // The widget's command line in window mode: these options, and its output directory.
    std::vector<std::string> windowMode(std::vector<std::string> options) const {
        options.insert(options.end(), {"--window", "--output", (home_ / "output").string()});
        return options;
    }

    // What the widget runs in: the test's display, folders and nothing of the machine's.
    std::map<std::string, std::string> environment(
        const std::map<std::string, std::string>& extraEnvironment = {}) const {
        std::map<std::string, std::string> environment{
            {"HOME", home_.path().string()},
            {"PATH", "/usr/bin:/bin"},
            {"LANG", "C.UTF-8"},
            {"DISPLAY", display_->name()},
            {"GDK_BACKEND", "x11"},
            {"NO_AT_BRIDGE", "1"},  // no accessibility bus to look for
            // No session bus: nothing of the machine's, and none started for the test.
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_ / "no-bus").string()},
            {"XDG_RUNTIME_DIR", (home_ / "runtime").string()},
            {"XDG_DATA_HOME", (home_ / "data").string()},  // no snapshot: the empty state
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"XDG_STATE_HOME", (home_ / "state").string()},
            {"XDG_DATA_DIRS", (home_ / "system-data").string()},
            {"XDG_CONFIG_DIRS", (home_ / "system-config").string()},
        };
        for (const auto& [name, value] : extraEnvironment) environment[name] = value;
        return environment;
    }

    // Starts the widget with these options besides its output directory, and waits for
    // `windows` windows of it.
    void start(const std::vector<std::string>& options, std::size_t windows = 1,
               const std::map<std::string, std::string>& extraEnvironment = {}) {
        widget_ = std::make_unique<BackgroundProcess>(ORU_WIDGET_EXECUTABLE, windowMode(options),
                                                      environment(extraEnvironment));
        ASSERT_TRUE(eventually(limit, [&] { return shown().size() == windows; }))
            << shown().size() << " windows of class " << widgetClass << " instead of " << windows
            << "; the widget wrote:\n"
            << widget_->standardError();
    }

    void stop() {
        if (!widget_) return;
        widget_->signal(SIGTERM);
        const auto finished = widget_->waitForExit(limit);
        EXPECT_TRUE(finished && finished->exitStatus == 0)
            << "the widget did not end with status 0 on SIGTERM; it wrote:\n"
            << widget_->standardError();
        widget_.reset();
    }

    // Starts a compositing manager (xcompmgr, without shadows) and waits until it composites.
    void startCompositor() {
        const auto xcompmgr = findProgram("xcompmgr");
        ASSERT_TRUE(xcompmgr) << "xcompmgr is not installed (Debian package xcompmgr)";
        compositor_ = std::make_unique<BackgroundProcess>(
            xcompmgr->string(), std::vector<std::string>{"-n"},
            std::map<std::string, std::string>{{"DISPLAY", display_->name()}});
        ASSERT_TRUE(eventually(limit, [&] { return display_->composited(); }))
            << "xcompmgr does not composite the screen; it wrote:\n"
            << compositor_->standardError();
    }

    void stopCompositor() {
        if (!compositor_) return;
        compositor_->signal(SIGTERM);
        compositor_->waitForExit(limit);
        compositor_.reset();
        EXPECT_TRUE(eventually(limit, [&] { return !display_->composited(); }));
    }

    // Waits until the window at `area` looks as `look` says with the widget's picture
    // `picture` (in the output directory), and says how it does not when it never does.
    std::string lookOf(const ScreenArea& area, const std::string& picture,
                       const WindowLook& look) const {
        std::optional<Pixels> drawn;
        if (!eventually(
                limit, [&] { return (drawn = readPng(home_ / "output" / picture)).has_value(); })) {
            return "no picture " + picture + "; the widget wrote:\n" + widget_->standardError();
        }
        std::string faults;
        eventually(limit, [&] {
            faults = unlike(display_->capture(area), *drawn, look);
            return faults.empty();
        });
        return faults;
    }

    [[nodiscard]] std::vector<TopLevel> shown() const { return display_->windows(widgetClass); }
    [[nodiscard]] TopLevel window() const {
        const auto found = shown();
        return found.empty() ? TopLevel{} : found.front();
    }
    [[nodiscard]] std::filesystem::path opened() const { return home_ / "opened"; }
    [[nodiscard]] std::filesystem::path picture() const { return home_ / "output/small-dark.png"; }

    // The window's pixels once it has drawn the widget: its corners have the background colour.
    Pixels drawnWindow(const ScreenArea& area) const {
        Pixels shot;
        eventually(limit, [&] {
            shot = display_->capture(area);
            return shot.at(0, 0) == darkBackground &&
                   shot.at(shot.width - 1, shot.height - 1) == darkBackground;
        });
        return shot;
    }

    TemporaryDirectory home_;
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<BackgroundProcess> widget_;
    std::unique_ptr<BackgroundProcess> compositor_;
};

// The window shows the picture file's pixels, at the display's scale: a HiDPI display (GDK_SCALE
// 2) gets twice the pixels, drawn for it, not enlarged.
TEST_F(WidgetWindowTest, ShowsTheWidgetAsItsPictureShowsItAtTheDisplaysScale) {
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("scale " + std::to_string(scale));
        std::filesystem::remove(picture());
        start({"--family", "small", "--scheme", "dark", "--scale", std::to_string(scale)}, 1,
              {{"GDK_SCALE", std::to_string(scale)}});
        const ScreenArea area = window().area;
        EXPECT_EQ(area.width, 170 * scale);
        EXPECT_EQ(area.height, 170 * scale);

        const Pixels shown = drawnWindow(area);
        std::optional<Pixels> drawn;
        ASSERT_TRUE(eventually(limit, [&] { return (drawn = readPng(picture())).has_value(); }))
            << "no picture at " << picture() << "; the widget wrote:\n"
            << widget_->standardError();
        ASSERT_EQ(drawn->width, shown.width);
        ASSERT_EQ(drawn->height, shown.height);
        // The same drawing, every pixel alike, and the text there.
        int unlike = 0;
        int text = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                if (distance(shown.at(x, y), drawn->at(x, y)) > 0) ++unlike;
                if (distance(drawn->at(x, y), darkBackground) > 64) ++text;
            }
        }
        EXPECT_EQ(unlike, 0);
        EXPECT_GT(text, 100 * scale * scale) << "the picture shows no text";
        stop();
    }
}

// Where a compositing manager blends the windows, the window has the rounded shape of a widget:
// the wallpaper shows through its corners, rounded alike in every family and at every scale,
// and in the dark scheme a faint light edge one pixel wide sets it off a dark wallpaper. Where
// none runs, transparent pixels would show black: the window is the plain picture, as it was
// drawn.
TEST_F(WidgetWindowTest, IsRoundedWhereACompositorRunsAndSquareWhereNone) {
    struct Case {
        bool composited;
        std::string family;
        std::string scheme;
        int scale;
        WindowLook look;
    };
    const Case cases[] = {
        {false, "small", "dark", 1, {.rounded = false, .edge = false}},
        {true, "small", "dark", 1, {.rounded = true, .edge = true, .beneath = wallpaper}},
        {true, "small", "dark", 2, {.rounded = true, .edge = true, .beneath = wallpaper}},
        {true, "medium", "light", 2, {.rounded = true, .edge = false, .beneath = wallpaper}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.family + " " + test.scheme + " at scale " + std::to_string(test.scale) +
                     (test.composited ? ", composited" : ""));
        std::filesystem::remove(home_ / "output" / (test.family + "-" + test.scheme + ".png"));
        if (test.composited) startCompositor();
        start({"--family", test.family, "--scheme", test.scheme, "--scale",
               std::to_string(test.scale)},
              1, {{"GDK_SCALE", std::to_string(test.scale)}});
        WindowLook look = test.look;
        look.scale = test.scale;
        EXPECT_EQ(lookOf(window().area, test.family + "-" + test.scheme + ".png", look), "");
        stop();
        stopCompositor();
    }
}

// The window follows the compositing manager: it takes its rounded shape when one starts, the
// pointer going through its corners, and is square again when it stops, corners and all.
TEST_F(WidgetWindowTest, TakesItsShapeWhenACompositorStartsAndLeavesItWhenItStops) {
    start({"--family", "small", "--scheme", "dark", "--scale", "1"});
    const ScreenArea area = window().area;
    const WindowLook square{.rounded = false, .edge = false};
    const WindowLook rounded{.rounded = true, .edge = true, .beneath = wallpaper};
    EXPECT_EQ(lookOf(area, "small-dark.png", square), "");

    startCompositor();
    EXPECT_EQ(lookOf(area, "small-dark.png", rounded), "");
    display_->click(area.x + 1, area.y + 1);
    // A click on the window would have opened the URL by now: the handler runs within a moment.
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(std::filesystem::exists(opened())) << "the corner opened " << readFile(opened());

    stopCompositor();
    EXPECT_EQ(lookOf(area, "small-dark.png", square), "");
    // Another corner: xdotool would wait for the pointer to move to where it is already.
    display_->click(area.x + area.width - 2, area.y + area.height - 2);
    EXPECT_TRUE(eventually(limit, [&] { return std::filesystem::exists(opened()); }))
        << "a click in the square window's corner opened nothing; the widget wrote:\n"
        << widget_->standardError();
}

// The pointer goes through a cut corner to what is beneath: a click there opens nothing, while
// one inside the outline opens the URL as before.
TEST_F(WidgetWindowTest, AClickInACutCornerGoesThroughTheWindow) {
    startCompositor();
    start({"--family", "small", "--scheme", "dark", "--scale", "1"});
    const ScreenArea area = window().area;
    ASSERT_EQ(lookOf(area, "small-dark.png", {.rounded = true, .edge = true, .beneath = wallpaper}),
              "");
    display_->click(area.x + 1, area.y + 1);
    // A click on the window would have opened the URL by now: the handler runs within a moment.
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(std::filesystem::exists(opened())) << "the corner opened " << readFile(opened());

    display_->click(area.x + 12, area.y + 12);  // inside the rounded corner
    ASSERT_TRUE(eventually(limit, [&] { return std::filesystem::exists(opened()); }))
        << "the handler was not started; the widget wrote:\n"
        << widget_->standardError();
    EXPECT_EQ(readFile(opened()), "oru://usage");
}

// What a window manager reads of the window: a utility window (movable, floated by tiling
// window managers; a desktop-type window could sit under the desktop's icons and not move),
// below other windows, on every workspace, out of task lists, undecorated, never focused.
TEST_F(WidgetWindowTest, AsksTheWindowManagerForADesktopWidgetsPlace) {
    start({"--family", "small", "--scheme", "dark"});
    const unsigned long id = window().id;

    EXPECT_EQ(display_->atoms(id, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_UTILITY"});
    std::vector<std::string> states = display_->atoms(id, "_NET_WM_STATE");
    std::ranges::sort(states);
    EXPECT_EQ(states,
              (std::vector<std::string>{"_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_PAGER",
                                        "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_STICKY"}));
    // Sticky: on all desktops.
    EXPECT_EQ(display_->values(id, "_NET_WM_DESKTOP"), std::vector<unsigned long>{0xFFFFFFFF});
    // Motif hints: flags (decorations given), functions, decorations (none).
    const std::vector<unsigned long> motif = display_->values(id, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u);
    EXPECT_NE(motif[0] & 2u, 0u) << "no decorations hint";
    EXPECT_EQ(motif[2], 0u) << "the window asks for decorations";
    EXPECT_EQ(display_->acceptsInput(id), false);
    // Shown without taking the focus: a user time of 0.
    EXPECT_EQ(display_->values(id, "_NET_WM_USER_TIME"), std::vector<unsigned long>{0});
}

// Where the windows go: from the anchored corner, the margin from the screen's edges, several
// side by side along the edge without overlapping.
TEST_F(WidgetWindowTest, PlacesTheWindowsFromTheAnchoredCorner) {
    struct Case {
        std::vector<std::string> options;
        std::vector<std::pair<std::string, ScreenArea>> expected;  // by title
    };
    const std::vector<Case> cases = {
        {{"--family", "small", "--scheme", "dark"},
         {{"Oru Quota (small dark)", {screenWidth - 16 - 170, 16, 170, 170}}}},
        {{"--family", "small", "--family", "medium", "--scheme", "dark", "--anchor", "bottom-left",
          "--margin", "8"},
         {{"Oru Quota (small dark)", {8, screenHeight - 8 - 170, 170, 170}},
          {"Oru Quota (medium dark)", {8 + 170 + 8, screenHeight - 8 - 170, 364, 170}}}},
        {{"--family", "small", "--family", "medium", "--scheme", "dark", "--anchor", "top-right",
          "--margin", "0"},
         {{"Oru Quota (small dark)", {screenWidth - 170, 0, 170, 170}},
          {"Oru Quota (medium dark)", {screenWidth - 170 - 364, 0, 364, 170}}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::PrintToString(test.options));
        start(test.options, test.expected.size());
        for (const auto& [title, expected] : test.expected) {
            const auto windows = shown();
            const auto window = std::ranges::find(windows, title, &TopLevel::title);
            ASSERT_NE(window, windows.end()) << "no window titled " << title;
            EXPECT_EQ(window->area.x, expected.x) << title;
            EXPECT_EQ(window->area.y, expected.y) << title;
            EXPECT_EQ(window->area.width, expected.width) << title;
            EXPECT_EQ(window->area.height, expected.height) << title;
        }
        stop();
    }
}

TEST_F(WidgetWindowTest, AClickOpensTheUsageURLWithTheDesktopsHandler) {
    start({"--family", "small", "--scheme", "dark"});
    const ScreenArea area = window().area;
    drawnWindow(area);
    display_->click(area.x + area.width / 2, area.y + area.height / 2);
    ASSERT_TRUE(eventually(limit, [&] { return std::filesystem::exists(opened()); }))
        << "the handler was not started; the widget wrote:\n"
        << widget_->standardError();
    EXPECT_EQ(readFile(opened()), "oru://usage");
}

// A press, a move past the drag threshold and a release drag the window and open nothing; the
// window comes back where it was left at the next start, if that is still on the screen.
TEST_F(WidgetWindowTest, ADragMovesTheWindowOpensNothingAndIsRememberedAtTheNextStart) {
    start({"--family", "small", "--scheme", "dark"});
    const ScreenArea before = window().area;
    drawnWindow(before);
    const int fromX = before.x + 40;
    const int fromY = before.y + 40;
    display_->drag(fromX, fromY, fromX - 200, fromY + 100);

    const ScreenArea moved{before.x - 200, before.y + 100, before.width, before.height};
    ASSERT_TRUE(eventually(limit,
                           [&] {
                               const ScreenArea now = window().area;
                               return now.x == moved.x && now.y == moved.y;
                           }))
        << "the window is at " << window().area.x << "," << window().area.y << ", not " << moved.x
        << "," << moved.y;
    // A click would have opened the URL by now: the handler runs within a moment.
    display_->click(0, 0);  // elsewhere: nothing of the widget's
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(std::filesystem::exists(opened())) << "the drag opened " << readFile(opened());

    stop();
    start({"--family", "small", "--scheme", "dark"});
    EXPECT_EQ(window().area.x, moved.x);
    EXPECT_EQ(window().area.y, moved.y);
    // Another placement was never moved: it goes to its anchored place.
    stop();
    start({"--family", "small", "--scheme", "light"});
    EXPECT_EQ(window().area.x, screenWidth - 16 - 170);
    EXPECT_EQ(window().area.y, 16);
    // A place off the screen (kept from a larger one) is given up for the anchored one.
    stop();
    writeFile(home_ / "state/oru-quota-widget/window-positions", "small-dark 5000 40\n");
    start({"--family", "small", "--scheme", "dark"});
    EXPECT_EQ(window().area.x, screenWidth - 16 - 170);
    EXPECT_EQ(window().area.y, 16);
}

// Closing a window (as a window manager does) closes that window only: the service goes on with
// the other window and the pictures.
TEST_F(WidgetWindowTest, ClosingOneWindowLeavesTheServiceAndTheOtherWindow) {
    start({"--family", "small", "--family", "medium", "--scheme", "dark"}, 2);
    const auto windows = shown();
    const auto small = std::ranges::find(windows, "Oru Quota (small dark)", &TopLevel::title);
    ASSERT_NE(small, windows.end());
    display_->requestClose(small->id);

    ASSERT_TRUE(eventually(limit, [&] { return shown().size() == 1; }))
        << "the window did not close; the widget wrote:\n"
        << widget_->standardError();
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(widget_->waitForExit(0ms)) << "the service ended with the window";
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown().front().title, "Oru Quota (medium dark)");
    drawnWindow(shown().front().area);
    EXPECT_TRUE(std::filesystem::exists(home_ / "output/medium-dark.png"));
}

// With every window closed the service goes on (its pictures too); starting it again, as from
// the desktop's menu, brings its windows back rather than refusing, and ends at once.
TEST_F(WidgetWindowTest, ASecondStartShowsTheClosedWindowsAgain) {
    const std::vector<std::string> options{"--family", "small",    "--family",
                                           "medium",   "--scheme", "dark"};
    start(options, 2);
    // Where each window is, by title: it comes back there.
    const auto places = [&] {
        std::map<std::string, std::pair<int, int>> found;
        for (const TopLevel& window : shown()) found[window.title] = {window.area.x, window.area.y};
        return found;
    };
    const auto before = places();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        for (const TopLevel& window : shown()) display_->requestClose(window.id);
        ASSERT_TRUE(eventually(limit, [&] { return shown().empty(); }))
            << "the windows did not close; the widget wrote:\n"
            << widget_->standardError();

        const Finished again =
            runProgram(ORU_WIDGET_EXECUTABLE, windowMode(options), environment(), "");
        EXPECT_EQ(again.exitStatus, 0) << again.standardError;
        EXPECT_NE(again.standardError.find("its windows are shown again"), std::string::npos)
            << again.standardError;
        ASSERT_TRUE(eventually(limit, [&] { return shown().size() == 2; }))
            << "the windows did not come back; the widget wrote:\n"
            << widget_->standardError();
        for (const TopLevel& window : shown()) drawnWindow(window.area);
        EXPECT_EQ(places(), before);
    }
    EXPECT_FALSE(widget_->waitForExit(0ms)) << "the first service ended";
}

// Only the window mode loads the toolkit: the executable does not link it, and the picture
// service runs without it.
TEST_F(WidgetWindowTest, OnlyTheWindowModeLoadsTheToolkit) {
    if (const auto ldd = findProgram("ldd")) {
        const Finished linked = runProgram(ldd->string(), {ORU_WIDGET_EXECUTABLE}, {}, "");
        EXPECT_EQ(linked.standardOutput.find("libgtk"), std::string::npos) << linked.standardOutput;
    }
    BackgroundProcess pictures(
        ORU_WIDGET_EXECUTABLE,
        {"--family", "small", "--scheme", "dark", "--output", (home_ / "pictures").string()},
        {{"HOME", home_.path().string()},
         {"XDG_RUNTIME_DIR", (home_ / "runtime").string()},
         {"DISPLAY", display_->name()}});
    ASSERT_TRUE(eventually(limit, [&] {
        return std::filesystem::exists(home_ / "pictures/small-dark.png");
    })) << pictures.standardError();
    EXPECT_FALSE(mapsLibrary(pictures.pid(), "libgtk"));
    EXPECT_FALSE(mapsLibrary(pictures.pid(), "libgdk"));
    pictures.signal(SIGTERM);
    EXPECT_TRUE(pictures.waitForExit(limit));

    start({"--family", "small", "--scheme", "dark"});
    EXPECT_TRUE(mapsLibrary(widget_->pid(), "libgtk-3"));
    // Drawn in software: no OpenGL driver is loaded for it.
    EXPECT_FALSE(mapsLibrary(widget_->pid(), "_dri.so"));
}

// The process's environment without some variables, as it was again when this goes.
class EnvironmentWithout {
public:
    explicit EnvironmentWithout(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved_.emplace_back(
                name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
    }
    EnvironmentWithout(const EnvironmentWithout&) = delete;
    EnvironmentWithout& operator=(const EnvironmentWithout&) = delete;
    ~EnvironmentWithout() {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name.c_str(), value->c_str(), 1);
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Without a display to connect to, no window opens, and the caller learns why. (GTK answers
// whether there is a display once per process; no other test of this program opens a window.)
TEST(DesktopWindow, DoesNotOpenWithoutADisplay) {
    const EnvironmentWithout noDisplay{"DISPLAY", "WAYLAND_DISPLAY", "GDK_BACKEND"};
    const auto module = service::DesktopWindowModule::load({ORU_WINDOW_MODULE});
    ASSERT_TRUE(module) << platform::describe(module.error());

    const auto window = module->open(
        service::WindowRequest{.title = "Oru Quota (small dark)", .width = 170, .height = 170});

    ASSERT_FALSE(window);
    EXPECT_EQ(window.error().domain, service::desktopWindowErrorDomain);
    EXPECT_EQ(window.error().code, static_cast<long>(service::DesktopWindowError::noDisplay));
}

// The module is looked for beside the executable, then in the installed tree's lib/<program>/;
// none found is an error naming where it was looked for.
TEST(DesktopWindowModule, IsLookedForBesideTheProgramThenInItsLibraryDirectory) {
    EXPECT_EQ(service::desktopWindowModuleLocations("/usr/local/bin/oru-quota-widget"),
              (std::vector<std::filesystem::path>{
                  "/usr/local/bin/oru-desktop-window.so",
                  "/usr/local/lib/oru-quota-widget/oru-desktop-window.so"}));

    const TemporaryDirectory empty;
    const auto module = service::DesktopWindowModule::load({empty / "oru-desktop-window.so"});
    ASSERT_FALSE(module);
    EXPECT_EQ(module.error().code, static_cast<long>(service::DesktopWindowError::noModule));
    EXPECT_NE(module.error().description.find((empty / "oru-desktop-window.so").string()),
              std::string::npos);
}

}  // namespace
}  // namespace oru::testing
