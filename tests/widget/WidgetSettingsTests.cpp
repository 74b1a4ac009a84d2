// The user's settings file, run for real: what the service does with each kind of file at its
// start, and with a file changed while it runs.

#include "support/Documents.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"
#include "support/TextForms.hpp"
#include "support/WidgetServiceFixture.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace oru {
namespace {

using testing::patience;
using testing::withoutIsolates;

// Runs the widget executable on settings files written below the fixture's own directory and
// compares what it prints, draws and complains of. writeSettings puts a file where settingsFile
// points, and withSettings names that tree to the program, so both sides agree on one path. The
// first two tests start a fresh process with --once for each case. The last keeps one process
// running while the file changes and tells each change by the number of lines printed so far, so
// its steps build on one another.
class WidgetSettings : public testing::WidgetServiceFixture {
protected:
    [[nodiscard]] std::filesystem::path settingsFile() const {
        return directory / "config" / "oru-quota-widget" / "config";
    }

    // The variable names the folder above "oru-quota-widget", since settingsFile adds that part
    // itself. Pointing it elsewhere would leave the program without the file the test wrote.
    [[nodiscard]] std::map<std::string, std::string> withSettings() const {
        auto more = environment();
        more["XDG_CONFIG_HOME"] = (directory / "config").string();
        return more;
    }

    // Replaces the settings file in one step, as editors save.
    void writeSettings(const std::string& text) const {
        // The new text is written beside the target, so the rename stays on one file system and
        // swaps the file whole. A running service can then read the old text or the new one, but
        // no half-written file.
        const auto written = settingsFile().string() + ".new";
        testing::writeFile(written, text);
        std::filesystem::rename(written, settingsFile());
    }
};

TEST_F(WidgetSettings, TheFileGivesTheServicesOptionsOrIsSaidWhyNot) {
    // With 40 % used the two figures differ: "60%" is what remains, "40% used" what is spent. The
    // printed line therefore shows which setting counted.
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    const std::string file = settingsFile().string();
    // Ends each complaint in the table. Standard error is compared whole, so the line break
    // belongs to it.
    const std::string alone = "; the command line alone counts\n";
    const struct {
        const char* name;
        // Kept as a function because it must run inside the loop, once the folder has been emptied
        // for its case.
        std::function<void()> make;
        std::vector<std::string> arguments;
        std::string line;
        std::string said;
    } cases[] = {
        {"no file", [] {}, {"--text", "plain"}, "Alpha 60%\n", ""},
        {"valid",
         [&] { writeSettings("# mine\nfigure = used\n"); },
         {"--text", "plain"},
         "Alpha 40% used\n",
         ""},
        {"every output from the file",
         [&] { writeSettings("text = plain\nreset = countdown\n"); },
         {},
         "Alpha 60% \u00B7 Waiting for reset\n",
         ""},
        {"the command line first",
         [&] { writeSettings("figure = used\n"); },
         {"--text", "plain", "--figure", "remaining"},
         "Alpha 60%\n",
         ""},
        {"unknown key",
         [&] { writeSettings("figure = used\nfrobnicate = 1\n"); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: " + file + ":2: unknown setting \"frobnicate\"" + alone},
        {"bad value",
         [&] { writeSettings("\nfigure = sideways\n"); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: " + file + ":2: --figure is remaining or used" + alone},
        {"a bad contrast",
         [&] { writeSettings("contrast = loud\n"); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: " + file + ":1: --contrast is normal, high or auto" + alone},
        {"a flag that is neither",
         [&] { writeSettings("svg = maybe\n"); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: " + file + ":1: svg is true or false" + alone},
        {"no setting",
         [&] { writeSettings("[service]\n"); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: " + file + ":1: no \"name = value\"" + alone},
        {"a command's option",
         [&] { writeSettings("now = 2026-01-01T00:00:00Z\n"); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: " + file + ":1: unknown setting \"now\"" + alone},
        {"a directory",
         [&] { std::filesystem::create_directories(settingsFile()); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: could not read \"" + file +
             "\": Is a directory (NSPOSIXErrorDomain error 21)" + alone},
        {"huge",
         [&] { writeSettings(std::string(70'000, '#')); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: \"" + file + "\" holds more than 65536 bytes (NSCocoaErrorDomain " +
             "error 263)" + alone},
        {"a FIFO",
         [&] { ASSERT_EQ(::mkfifo(settingsFile().c_str(), 0600), 0); },
         {"--text", "plain"},
         "Alpha 60%\n",
         "oru-quota-widget: could not read \"" + file +
             "\": Invalid argument (NSPOSIXErrorDomain error 22)" + alone},
    };
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Clears whatever the case before left, be it a file, a directory or a FIFO. Without this
        // the directory case would break the next one, as a file cannot be renamed over a
        // directory.
        std::filesystem::remove_all(settingsFile().parent_path());
        std::filesystem::create_directories(settingsFile().parent_path());
        given.make();
        std::vector<std::string> arguments = given.arguments;
        arguments.emplace_back("--once");
        const auto ran = testing::runProgram(ORU_WIDGET_EXECUTABLE, arguments, withSettings(), "");
        // A settings file that cannot be used is no failure of the program: the status is 0 in
        // these cases too.
        EXPECT_EQ(ran.exitStatus, 0);
        EXPECT_EQ(withoutIsolates(ran.standardOutput), given.line);
        // Compared in full, so the cases with an empty text also prove that a good or absent file
        // causes no complaint.
        EXPECT_EQ(ran.standardError, given.said);
    }
}

// The pictures' contrast from the file, unless the command line gives one.
TEST_F(WidgetSettings, TheFileGivesTheContrast) {
    // Both cases read the same file, which asks for high contrast; only the second has an option
    // to override it.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::uint32_t background;
    } cases[] = {
        {"from the file", {}, testing::highContrastLightBackground},
        {"the command line first", {"--contrast", "normal"}, testing::lightBackground},
    };
    std::filesystem::create_directories(settingsFile().parent_path());
    // The scheme and family set here decide the picture's name, small-light.png, which is read
    // below.
    writeSettings("contrast = high\nscheme = light\nfamily = small\n");
    for (const auto& given : cases) {
        SCOPED_TRACE(given.name);
        // Removes the first case's picture, so that the second cannot pass or fail on an old one.
        std::filesystem::remove_all(directory / "pictures");
        std::vector<std::string> arguments{"--once", "--output", (directory / "pictures").string()};
        arguments.insert(arguments.end(), given.arguments.begin(), given.arguments.end());
        const auto ran = testing::runProgram(ORU_WIDGET_EXECUTABLE, arguments, withSettings(), "");
        EXPECT_EQ(ran.exitStatus, 0) << ran.standardError;
        EXPECT_EQ(background("small-light.png"), given.background);
    }
}

// Lines printed add up over the test: one at the start, two after the valid change, still two
// after the bad one, three once the file is gone.
TEST_F(WidgetSettings, ARunningServiceTakesOnAChangedFile) {
    publish(testing::oneReportDocument(testing::millisecondsNow(), 40));
    std::filesystem::create_directories(settingsFile().parent_path());
    auto service = std::make_unique<testing::BackgroundProcess>(
        ORU_WIDGET_EXECUTABLE, std::vector<std::string>{"--text", "plain"}, withSettings());
    // The first line must be out before the file is written. Otherwise the service might read the
    // file at its start, print "40% used" first and give no second line to wait for.
    ASSERT_EQ(awaitLines(*service, 1).size(), 1U) << service->standardError();

    writeSettings("figure = used\n");
    auto written = awaitLines(*service, 2);
    ASSERT_EQ(written.size(), 2U) << service->standardError();
    EXPECT_EQ(withoutIsolates(written[1]), "Alpha 40% used");

    // A bad value leaves the settings in force, and says where it is.
    writeSettings("figure = used\nreset = later\n");
    // A rejected file prints no line on standard output, so the complaint is the only sign that
    // the service has read it.
    ASSERT_TRUE(testing::eventually(patience, [&] {
        return service->standardError().find(
                   ":2: --reset is clock, countdown or both; the "
                   "settings in force stay") != std::string::npos;
    })) << service->standardError();
    EXPECT_EQ(lines(service->standardOutput()).size(), 2U);

    // No file: the command line alone.
    std::filesystem::remove(settingsFile());
    // Removing the file differs from breaking it: the figure returns to 60% instead of keeping the
    // "used" still in force.
    written = awaitLines(*service, 3);
    ASSERT_EQ(written.size(), 3U) << service->standardError();
    EXPECT_EQ(withoutIsolates(written[2]), "Alpha 60%");
    stop(*service);
}

}  // namespace
}  // namespace oru
