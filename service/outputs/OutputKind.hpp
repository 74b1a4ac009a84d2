#pragma once

// A kind of output as the service knows it before any output exists: its options on the
// service's command line, and how it opens an output from what they said.

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/OptionParser.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/foundation/WallClockTimer.hpp"
#include "platform/views/Drawing.hpp"
#include "platform/widgetkit/ServedWidget.hpp"
#include "service/outputs/Output.hpp"
#include "service/outputs/Placement.hpp"
#include "service/outputs/ShownEntry.hpp"

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oru::service {

// What an output is opened with. Everything referred to outlives the outputs.
struct OutputContext {
    std::string program;
    const platform::ServedWidget& widget;
    // The sizes and appearances asked for, which pictures and windows draw.
    std::vector<Placement> placements;
    // What draws the placements; none when no output asked for draws any.
    const platform::views::Drawing* drawing;
    const DrawingResources& resources;
    const platform::FileManager& fileManager;
    const platform::EnvironmentValues& environment;
    // The present on the wall clock.
    const platform::Clock& clock;
    // Where the window module is looked for, in order.
    std::vector<std::filesystem::path> windowModuleLocations;
    // Where the session bus module is looked for, in order.
    std::vector<std::filesystem::path> sessionBusModuleLocations;
    // Whether standard output is free for what the service has to say: not when it is a bar's
    // input.
    bool standardOutputFree = true;
    // Calls `ready` with poll(2)'s revents whenever `fd` is ready for `events` (POLLOUT,
    // POLLERR, POLLHUP), until it returns false; the service waits on nothing else meanwhile.
    // Empty when the service shows one entry and ends: an output then writes as it can.
    std::function<void(int fd, short events, std::function<bool(short revents)> ready)> watch;
    // Ends the service: the reader the output writes for has gone for good.
    std::function<void()> end;
};

// Why an output could not be opened: the exit status the service ends with, and its reason.
struct OutputFailure {
    int status = 0;
    std::string message;
    // The process of a service that already shows this output in windows of its own, when that
    // is why it failed: a second start of the windowed widget asks it to show them again.
    std::optional<pid_t> windowsOf;
};

// A timer on the wall clock, for an output whose words change as the clock moves on; none in a
// service that shows one entry and ends, which has no later moment to wake at.
std::expected<std::optional<platform::WallClockTimer>, OutputFailure> wallClockTimerFor(
    const OutputContext& context);

class OutputKind {
public:
    OutputKind() = default;
    OutputKind(const OutputKind&) = delete;
    OutputKind& operator=(const OutputKind&) = delete;
    virtual ~OutputKind() = default;

    // Adds the kind's options to the service's, in the program's command line.
    virtual void declare(platform::CommandLineDeclaration& commandLine) const = 0;

    // Reads the service's options as given: whether the kind was asked for, or why its options
    // are wrong.
    [[nodiscard]] virtual std::expected<bool, std::string> read(
        const platform::GivenOptions& given) = 0;

    // Whether its output draws the placements (the sizes and appearances asked for). Pictures
    // are drawn beside any output that does, and are not when only outputs that do not are
    // asked for.
    [[nodiscard]] virtual bool drawsPlacements() const { return true; }

    // Whether its output writes to standard output, which is then nobody else's.
    [[nodiscard]] virtual bool takesStandardOutput() const { return false; }

    // Opens an output of this kind.
    [[nodiscard]] virtual std::expected<std::unique_ptr<Output>, OutputFailure> open(
        const OutputContext& context) const = 0;
};

}  // namespace oru::service
