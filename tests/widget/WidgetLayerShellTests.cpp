// The widget on a Wayland desktop with the layer-shell protocol, end to end: the real widget
// executable runs on a compositor of the test's own (sway, headless), shows as a layer surface
// at the anchored corner with the pixels of its picture file, at the output's scale, and opens
// "oru://usage" when clicked. Skipped where sway or grim is not installed.

#include "support/HeadlessCompositor.hpp"
#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"
#include "support/VirtualDisplay.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace oru::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto limit = std::chrono::milliseconds(30s);  // generous: sanitizer builds are slow
constexpr int outputWidth = 800;                        // points
constexpr int outputHeight = 600;
constexpr int side = 170;  // the small widget, in points

// Whether `area` of the screen, from (x, y), shows `picture` pixel for pixel.
bool shows(const Pixels& screen, int x, int y, const Pixels& picture) {
    if (x < 0 || y < 0 || x + picture.width > screen.width || y + picture.height > screen.height) {
        return false;
    }
    for (int row = 0; row < picture.height; ++row) {
        for (int column = 0; column < picture.width; ++column) {
            if (screen.at(x + column, y + row) != (picture.at(column, row) & 0xFFFFFFu)) {
                return false;
            }
        }
    }
    return true;
}

TEST(WidgetOnLayerShell, ShowsAtTheAnchoredCornerAsItsPictureAndOpensTheURLWhenClicked) {
    const auto sway = findProgram("sway");
    const auto grim = findProgram("grim");
    if (!sway || !grim) {
        GTEST_SKIP() << "sway and grim are not installed (Debian packages sway, grim): no "
                        "Wayland compositor with layer shell to test on";
    }
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("output scale " + std::to_string(scale));
        const TemporaryDirectory home;
        const HeadlessCompositor compositor(*sway, outputWidth, outputHeight, scale);

        const auto opened = home / "opened";
        const auto script = home / "handler.sh";
        writeFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.string() +
                              ".partial' && mv '" + opened.string() + ".partial' '" +
                              opened.string() + "'\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        writeFile(home / "data/applications/oru-test-handler.desktop",
                  "[Desktop Entry]\nType=Application\nName=Oru test handler\nExec=" +
                      script.string() + " %u\nMimeType=x-scheme-handler/oru;\nNoDisplay=true\n");
        writeFile(home / "config/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/oru=oru-test-handler.desktop\n");
        std::filesystem::create_directories(home / "system-data");
        std::filesystem::create_directories(home / "system-config");
        std::filesystem::create_directories(home / "runtime");
        std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);

        const int margin = 24;
        BackgroundProcess widget(
            ORU_WIDGET_EXECUTABLE,
            {"--window", "--family", "small", "--scheme", "dark", "--scale", std::to_string(scale),
             "--anchor", "bottom-left", "--margin", std::to_string(margin), "--output",
             (home / "output").string()},
            {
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
            });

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
                                   screen = compositor.screenshot(*grim);
                                   return shows(screen, x, y, *picture);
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

}  // namespace
}  // namespace oru::testing
