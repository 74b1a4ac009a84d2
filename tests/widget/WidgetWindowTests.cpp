// The widget on a desktop, end to end: the real widget executable runs as a window on an X server
// of the test's own (Xvfb, no window manager), shows what it draws into its picture file, opens
// "oru://usage" with the desktop's handler for the scheme when clicked, and ends cleanly on
// SIGTERM.

#include "platform/desktop/DesktopWindow.hpp"
#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"
#include "support/VirtualDisplay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace oru::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto limit = std::chrono::milliseconds(30s);  // generous: sanitizer builds are slow
constexpr std::uint32_t darkBackground = 0x26272B;
constexpr std::string_view widgetClass = "oru-quota-widget";  // the executable's name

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

// The scheme handler the test installs for "oru:" URLs: a script that writes the URL it is
// given to a file. The desktop's own handlers are out of sight: the system data and
// configuration directories are empty ones.
void installSchemeHandler(const TemporaryDirectory& home, const std::filesystem::path& opened) {
    const auto script = home / "oru-test-handler.sh";
    writeFile(script, "#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.string() + ".partial' && mv '" +
                          opened.string() + ".partial' '" + opened.string() + "'\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    writeFile(home / "data/applications/oru-test-handler.desktop",
              "[Desktop Entry]\nType=Application\nName=Oru test handler\nExec=" + script.string() +
                  " %u\nMimeType=x-scheme-handler/oru;\nNoDisplay=true\n");
    writeFile(home / "config/mimeapps.list",
              "[Default Applications]\nx-scheme-handler/oru=oru-test-handler.desktop\n");
    std::filesystem::create_directories(home / "system-data");
    std::filesystem::create_directories(home / "system-config");
}

class WidgetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto xvfb = findProgram("Xvfb");
        if (!xvfb)
            GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no display to test on";
        display_ = std::make_unique<VirtualDisplay>(*xvfb);

        installSchemeHandler(home_, opened());
        std::filesystem::create_directories(home_ / "runtime");
        std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(home_ / "output");
        const std::map<std::string, std::string> environment{
            {"HOME", home_.path().string()},
            {"PATH", "/usr/bin:/bin"},
            {"LANG", "C.UTF-8"},
            {"DISPLAY", display_->name()},
            {"GDK_BACKEND", "x11"},
            {"GSK_RENDERER", "cairo"},  // drawn in software, the same way on every machine
            {"GTK_A11Y", "none"},       // no accessibility bus to look for
            // No session bus: nothing of the machine's, and none started for the test.
            {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (home_ / "no-bus").string()},
            {"XDG_RUNTIME_DIR", (home_ / "runtime").string()},
            {"XDG_DATA_HOME", (home_ / "data").string()},  // no snapshot: the empty state
            {"XDG_CONFIG_HOME", (home_ / "config").string()},
            {"XDG_DATA_DIRS", (home_ / "system-data").string()},
            {"XDG_CONFIG_DIRS", (home_ / "system-config").string()},
        };
        widget_ = std::make_unique<BackgroundProcess>(
            ORU_WIDGET_EXECUTABLE,
            std::vector<std::string>{"--family", "small", "--scheme", "dark", "--window", "--scale",
                                     "1", "--output", (home_ / "output").string()},
            environment);
        window_ = waitForWindow();
        ASSERT_TRUE(window_) << "no window of class " << widgetClass
                             << " appeared; the widget wrote:\n"
                             << widget_->standardError();
    }

    // Whatever the test did, the widget ends cleanly on SIGTERM (and, in a sanitizer build,
    // with no leak found).
    void TearDown() override {
        if (widget_) {
            widget_->signal(SIGTERM);
            const auto finished = widget_->waitForExit(limit);
            EXPECT_TRUE(finished && finished->exitStatus == 0)
                << "the widget did not end with status 0 on SIGTERM; it wrote:\n"
                << widget_->standardError();
        }
        widget_.reset();
        display_.reset();
    }

    [[nodiscard]] std::filesystem::path opened() const { return home_ / "opened"; }
    [[nodiscard]] std::filesystem::path picture() const { return home_ / "output/small-dark.png"; }

    std::optional<ScreenArea> waitForWindow() const {
        std::optional<ScreenArea> found;
        eventually(limit, [&] { return (found = display_->findWindow(widgetClass)).has_value(); });
        return found;
    }

    // The window's pixels once it has drawn the widget: its corners have the background colour.
    Pixels drawnWindow() const {
        Pixels shot;
        eventually(limit, [&] {
            shot = display_->capture(*window_);
            return shot.at(0, 0) == darkBackground &&
                   shot.at(shot.width - 1, shot.height - 1) == darkBackground;
        });
        return shot;
    }

    TemporaryDirectory home_;
    std::unique_ptr<VirtualDisplay> display_;
    std::unique_ptr<BackgroundProcess> widget_;
    std::optional<ScreenArea> window_;
};

TEST_F(WidgetWindowTest, ShowsTheWidgetAsItsPictureShowsIt) {
    EXPECT_EQ(window_->width, 170);
    EXPECT_EQ(window_->height, 170);

    const Pixels shown = drawnWindow();
    for (const auto& [x, y] : {std::pair{0, 0}, {169, 0}, {0, 169}, {169, 169}, {85, 2}, {2, 85}}) {
        EXPECT_EQ(shown.at(x, y), darkBackground) << "at " << x << "," << y;
    }

    std::optional<Pixels> drawn;
    ASSERT_TRUE(eventually(limit, [&] { return (drawn = readPng(picture())).has_value(); }))
        << "no picture at " << picture() << "; the widget wrote:\n"
        << widget_->standardError();
    ASSERT_EQ(drawn->width, shown.width);
    ASSERT_EQ(drawn->height, shown.height);
    // The same drawing: every pixel alike, within what antialiasing may vary, and the text there.
    int unlike = 0;
    int text = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (distance(shown.at(x, y), drawn->at(x, y)) > 8) ++unlike;
            if (distance(drawn->at(x, y), darkBackground) > 64) ++text;
        }
    }
    EXPECT_EQ(unlike, 0);
    EXPECT_GT(text, 100) << "the picture shows no text";
}

TEST_F(WidgetWindowTest, AClickOpensTheUsageURLWithTheDesktopsHandler) {
    drawnWindow();
    display_->click(window_->x + window_->width / 2, window_->y + window_->height / 2);
    ASSERT_TRUE(eventually(limit, [&] { return std::filesystem::exists(opened()); }))
        << "the handler was not started; the widget wrote:\n"
        << widget_->standardError();
    EXPECT_EQ(readFile(opened()), "oru://usage");
}

TEST_F(WidgetWindowTest, EndsWithStatusZeroOnSIGTERM) {
    drawnWindow();
    widget_->signal(SIGTERM);
    const auto finished = widget_->waitForExit(limit);
    widget_.reset();  // nothing left for the tear-down to end
    ASSERT_TRUE(finished) << "the widget still runs after SIGTERM";
    EXPECT_EQ(finished->exitStatus, 0) << finished->standardError;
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
    const auto fonts = platform::views::FontSet::load();
    ASSERT_TRUE(fonts) << platform::describe(fonts.error());

    const auto window = platform::DesktopWindow::open("Oru Quota (small dark)", {170, 170}, *fonts);

    ASSERT_FALSE(window);
    EXPECT_EQ(window.error().domain, platform::desktopWindowErrorDomain);
    EXPECT_EQ(window.error().code, static_cast<long>(platform::DesktopWindowError::noDisplay));
}

}  // namespace
}  // namespace oru::testing
