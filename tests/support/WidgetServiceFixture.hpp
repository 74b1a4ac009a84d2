#pragma once

// What the tests of the widget service run for real share: a folder of the test's own for the
// data and the runtime directory, the bridge to publish with, services started in it, and
// waits for their pictures and lines.

#include "model/WidgetConfig.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/reload/WidgetCenter.hpp"

#include "support/Pixels.hpp"
#include "support/Process.hpp"
#include "support/TemporaryDirectory.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oru::testing {

using namespace std::chrono_literals;

// Long enough for a sanitizer build on a busy machine; the waits end as soon as the awaited
// thing happens.
constexpr auto patience = 20s;

// The widget's background in an opaque picture, as cairo reads its pixels (0xAARRGGBB).
constexpr std::uint32_t lightBackground = 0xFFFAFAFA;
constexpr std::uint32_t darkBackground = 0xFF26272B;
// The same in high contrast.
constexpr std::uint32_t highContrastLightBackground = 0xFFFFFFFF;
constexpr std::uint32_t highContrastDarkBackground = 0xFF000000;

// The service and the bridge of this build, run in a folder of the test's own: its data, its
// runtime directory and pictures.
class WidgetServiceFixture : public ::testing::Test {
protected:
    TemporaryDirectory directory;
    // The runtime directory of the services and bridges the test starts.
    std::filesystem::path runtime = directory / "runtime";

    void SetUp() override {
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    }

    [[nodiscard]] std::map<std::string, std::string> environment() const {
        return {{"XDG_DATA_HOME", (directory / "data").string()},
                {"XDG_RUNTIME_DIR", runtime.string()},
                {"HOME", (directory / "home").string()},
                {"LANG", "C.UTF-8"},
                {"TZ", "UTC"}};
    }

    [[nodiscard]] std::filesystem::path reloadFolder() const {
        return *platform::reloadSocketFolder(
            platform::UserDirectories::from({.xdgRuntimeDir = runtime.string()}),
            WidgetConfig::appGroup);
    }

    // How many sockets the running services listen on (or left behind).
    [[nodiscard]] std::size_t sockets() const {
        if (!std::filesystem::exists(reloadFolder())) return 0;
        const std::filesystem::directory_iterator entries(reloadFolder());
        return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
    }

    void requestReload() const {
        platform::SocketWidgetCenter(reloadFolder()).reloadTimelines("OruQuota");
    }

    [[nodiscard]] std::filesystem::path picture(const std::string& name) const {
        return directory / "pictures" / name;
    }

    // The picture's bytes, or none while there is no picture.
    [[nodiscard]] std::optional<std::string> contents(const std::string& name) const {
        if (!std::filesystem::exists(picture(name))) return std::nullopt;
        return readFile(picture(name));
    }

    // The pixel near the picture's top left corner, where only the background shows; none
    // while there is no picture.
    [[nodiscard]] std::optional<std::uint32_t> background(const std::string& name) const {
        const auto pixels = readPng(picture(name));
        if (!pixels) return std::nullopt;
        return pixels->at(4, 4);
    }

    // The service, with `moreEnvironment` added to the test's environment, drawing into the
    // test's folder `output`.
    std::unique_ptr<BackgroundProcess> startService(
        std::vector<std::string> arguments,
        const std::map<std::string, std::string>& moreEnvironment = {},
        const std::string& output = "pictures") {
        arguments.insert(arguments.end(), {"--output", (directory / output).string()});
        auto serviceEnvironment = environment();
        for (const auto& [name, value] : moreEnvironment) serviceEnvironment[name] = value;
        return std::make_unique<BackgroundProcess>(ORU_WIDGET_EXECUTABLE, arguments,
                                                   serviceEnvironment);
    }

    void publish(const std::string& document) {
        const auto published = runProgram(ORU_BRIDGE_EXECUTABLE, {}, environment(), document);
        ASSERT_EQ(published.exitStatus, 0) << published.standardError;
    }

    // Waits until every named picture differs from what it was.
    bool changed(const std::map<std::string, std::optional<std::string>>& before) {
        return eventually(patience, [&] {
            for (const auto& [name, bytes] : before) {
                if (contents(name) == bytes) return false;
            }
            return true;
        });
    }

    std::map<std::string, std::optional<std::string>> current(
        const std::vector<std::string>& names) const {
        std::map<std::string, std::optional<std::string>> pictures;
        for (const auto& name : names) pictures[name] = contents(name);
        return pictures;
    }

    // A service of text lines alone, in the test's environment.
    std::unique_ptr<BackgroundProcess> startText(const std::vector<std::string>& arguments) {
        return std::make_unique<BackgroundProcess>(ORU_WIDGET_EXECUTABLE, arguments, environment());
    }

    // Waits until the service has written at least `count` whole lines; the lines written.
    static std::vector<std::string> awaitLines(const BackgroundProcess& service,
                                               std::size_t count) {
        std::vector<std::string> written;
        eventually(patience, [&] {
            written = lines(service.standardOutput());
            return written.size() >= count;
        });
        return written;
    }

    // The whole lines of `output`, without their line breaks.
    static std::vector<std::string> lines(const std::string& output) {
        std::vector<std::string> whole;
        std::size_t start = 0;
        for (std::size_t end = output.find('\n'); end != std::string::npos;
             end = output.find('\n', start)) {
            whole.push_back(output.substr(start, end - start));
            start = end + 1;
        }
        return whole;
    }

    // What a service started now would write first, drawn once.
    std::string firstLine(const std::string& format) const {
        const auto once =
            runProgram(ORU_WIDGET_EXECUTABLE, {"--once", "--text", format}, environment(), "");
        EXPECT_EQ(once.exitStatus, 0) << once.standardError;
        return once.standardOutput;
    }

    // Ends the service as a session manager would (or a closing terminal, or Ctrl-C), and
    // checks it went cleanly.
    void stop(BackgroundProcess& service, int signal = SIGTERM) {
        const std::size_t listening = sockets();
        service.signal(signal);
        const auto finished = service.waitForExit(patience);
        ASSERT_TRUE(finished.has_value()) << "the service did not end on signal " << signal;
        EXPECT_EQ(finished->exitStatus, 0) << finished->standardError;
        // Its own socket is gone (a service refused a socket had none), the others' stay.
        EXPECT_EQ(sockets(), std::max<std::size_t>(listening, 1) - 1)
            << "the service left its socket behind";
    }
};

}  // namespace oru::testing
