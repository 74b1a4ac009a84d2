// The widget on a Wayland desktop with the layer-shell protocol, end to end: the real widget
// executable runs on a compositor of the test's own (sway, headless), shows as a layer surface
// at the anchored corner with the pixels of its picture file, at the output's scale, in the
// rounded shape of a widget with the wallpaper showing through its corners, and opens
// "oru://usage" when clicked inside that shape. Skipped where sway or grim is not installed.

#include "support/HeadlessCompositor.hpp"
#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/SchemeHandler.hpp"
#include "support/TemporaryDirectory.hpp"
#include "support/VirtualDisplay.hpp"
#include "support/WindowLook.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace oru::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto limit = std::chrono::milliseconds(30s);  // generous: sanitizer builds are slow
constexpr int outputWidth = 800;                        // points
constexpr int outputHeight = 600;
constexpr int side = 170;                      // the small widget, in points
constexpr std::uint32_t wallpaper = 0x2F6B8F;  // drawn beneath the widget

// Whether `area` of the screen, from (x, y), shows `picture` pixel for pixel within the window's
// outline: all of it but the corners, which are rounded off (by less than 20 points), and the
// outermost pixels, where an edge may be drawn along the outline.
bool shows(const Pixels& screen, int x, int y, const Pixels& picture, int scale) {
    if (x < 0 || y < 0 || x + picture.width > screen.width || y + picture.height > screen.height) {
        return false;
    }
    const int corner = 20 * scale;
    for (int row = 1; row < picture.height - 1; ++row) {
        const bool cornerRow = row < corner || row >= picture.height - corner;
        for (int column = 1; column < picture.width - 1; ++column) {
            if (cornerRow && (column < corner || column >= picture.width - corner)) continue;
            if (screen.at(x + column, y + row) != (picture.at(column, row) & 0xFFFFFFu)) {
                return false;
            }
        }
    }
    return true;
}

// What the widget runs with on the compositor: a home of the test's own, with a handler for
// "oru:" URLs that writes the URL it is given to home/opened, and nothing of the machine's.
std::map<std::string, std::string> widgetEnvironment(const TemporaryDirectory& home,
                                                     const HeadlessCompositor& compositor) {
    installSchemeHandler(home, home / "opened");
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    return {
        {"HOME", home.path().string()},
        {"PATH", "/usr/bin:/bin"},
        {"LANG", "C.UTF-8"},
        {"WAYLAND_DISPLAY", compositor.socket().string()},
        {"GDK_BACKEND", "wayland"},
        {"NO_AT_BRIDGE", "1"},
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home / "no-bus").string()},
        {"XDG_RUNTIME_DIR", (home / "runtime").string()},
        {"XDG_DATA_HOME", (home / "data").string()},
        {"XDG_CONFIG_HOME", (home / "config").string()},
        {"XDG_STATE_HOME", (home / "state").string()},
        {"XDG_DATA_DIRS", (home / "system-data").string()},
        {"XDG_CONFIG_DIRS", (home / "system-config").string()},
    };
}

// sway and grim, or why the test cannot run.
std::optional<std::pair<std::filesystem::path, std::filesystem::path>> swayAndGrim() {
    const auto sway = findProgram("sway");
    const auto grim = findProgram("grim");
    if (!sway || !grim) return std::nullopt;
    return std::pair{*sway, *grim};
}

constexpr const char* noCompositor =
    "sway and grim are not installed (Debian packages sway, grim): no Wayland compositor with "
    "layer shell to test on";

TEST(WidgetOnLayerShell, ShowsAtTheAnchoredCornerAsItsPictureAndOpensTheURLWhenClicked) {
    const auto programs = swayAndGrim();
    if (!programs) GTEST_SKIP() << noCompositor;
    const auto& [sway, grim] = *programs;
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("output scale " + std::to_string(scale));
        const TemporaryDirectory home;
        const HeadlessCompositor compositor(sway, outputWidth, outputHeight, scale);
        const auto opened = home / "opened";

        const int margin = 24;
        BackgroundProcess widget(ORU_WIDGET_EXECUTABLE,
                                 {"--window", "--family", "small", "--scheme", "dark", "--scale",
                                  std::to_string(scale), "--anchor", "bottom-left", "--margin",
                                  std::to_string(margin), "--output", (home / "output").string()},
                                 widgetEnvironment(home, compositor));

        std::optional<Pixels> picture;
        ASSERT_TRUE(eventually(limit, [&] {
            return (picture = readPng(home / "output/small-dark.png")).has_value();
        })) << widget.standardError();
        ASSERT_EQ(picture->width, side * scale);

        // The bottom-left corner, the margin from both edges, in the output's pixels.
        const int x = margin * scale;
        const int y = (outputHeight - margin - side) * scale;
        Pixels screen;
        EXPECT_TRUE(eventually(limit,
                               [&] {
                                   screen = compositor.screenshot(grim);
                                   return shows(screen, x, y, *picture, scale);
                               }))
            << "the widget is not at " << x << "," << y << " as its picture shows it; it wrote:\n"
            << widget.standardError();

        compositor.click(margin + side / 2, outputHeight - margin - side / 2);
        ASSERT_TRUE(eventually(limit, [&] { return std::filesystem::exists(opened); }))
            << "the handler was not started; the widget wrote:\n"
            << widget.standardError();
        EXPECT_EQ(readFile(opened), "oru://usage");

        widget.signal(SIGTERM);
        const auto finished = widget.waitForExit(limit);
        EXPECT_TRUE(finished && finished->exitStatus == 0) << widget.standardError();
    }
}

// The layer surface has the rounded shape of a widget: the wallpaper shows through its
// corners, rounded alike in every family and at every scale, and in the dark scheme a faint
// light edge one pixel wide sets it off a dark wallpaper. A click in a cut corner goes through
// to the desktop beneath; one just inside the outline opens the URL.
TEST(WidgetOnLayerShell, IsRoundedWithTheWallpaperShowingThroughItsCorners) {
    const auto programs = swayAndGrim();
    if (!programs) GTEST_SKIP() << noCompositor;
    const auto& [sway, grim] = *programs;
    struct Case {
        std::string family;
        std::string scheme;
        int scale;
        int width;  // points
        bool edge;
    };
    const Case cases[] = {
        {"small", "dark", 1, side, true},
        {"small", "dark", 2, side, true},
        {"medium", "light", 2, 364, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.family + " " + test.scheme + " at output scale " +
                     std::to_string(test.scale));
        const TemporaryDirectory home;
        const HeadlessCompositor compositor(sway, outputWidth, outputHeight, test.scale, wallpaper);
        const int margin = 24;
        BackgroundProcess widget(
            ORU_WIDGET_EXECUTABLE,
            {"--window", "--family", test.family, "--scheme", test.scheme, "--scale",
             std::to_string(test.scale), "--anchor", "top-left", "--margin", std::to_string(margin),
             "--output", (home / "output").string()},
            widgetEnvironment(home, compositor));

        std::optional<Pixels> picture;
        ASSERT_TRUE(eventually(limit, [&] {
            return (picture = readPng(home / "output" / (test.family + "-" + test.scheme + ".png")))
                .has_value();
        })) << widget.standardError();
        ASSERT_EQ(picture->width, test.width * test.scale);
        // Far from the widget: neither the pointer nor the tooltip it raises covers it.
        compositor.point(outputWidth - 1, outputHeight - 1);
        const WindowLook look{
            .rounded = true, .edge = test.edge, .beneath = wallpaper, .scale = test.scale};
        std::string faults;
        eventually(limit, [&] {
            faults = unlike(crop(compositor.screenshot(grim), margin * test.scale,
                                 margin * test.scale, picture->width, picture->height),
                            *picture, look);
            return faults.empty();
        });
        EXPECT_EQ(faults, "") << "the widget wrote:\n" << widget.standardError();

        const auto opened = home / "opened";
        compositor.click(margin + 1, margin + 1);
        // A click on the surface would have opened the URL by now: the handler runs at once.
        std::this_thread::sleep_for(500ms);
        EXPECT_FALSE(std::filesystem::exists(opened)) << "the corner opened " << readFile(opened);
        compositor.click(margin + 12, margin + 12);  // inside the rounded corner
        EXPECT_TRUE(eventually(limit, [&] { return std::filesystem::exists(opened); }))
            << "the handler was not started; the widget wrote:\n"
            << widget.standardError();

        widget.signal(SIGTERM);
        const auto finished = widget.waitForExit(limit);
        EXPECT_TRUE(finished && finished->exitStatus == 0) << widget.standardError();
    }
}

}  // namespace
}  // namespace oru::testing
