#pragma once

// The widget service on the Linux desktop: it keeps a widget's current entry shown, in every
// output asked for (see `Output`), for as long as the process runs.
//
// It asks the widget's timeline provider for a timeline, shows at every moment the latest entry
// whose date has come (see `ServiceLoop`), asks again once the timeline's reload policy says
// so, and at once when a reload request for the widget's kind arrives on the reload socket.
// Everything happens on one thread, in GLib's main loop: it sleeps until the next moment (on
// the wall clock, so that it wakes in time after the machine slept), a request, a change of
// the desktop's appearance, a setting of the wall clock, or SIGHUP/SIGINT/SIGTERM, which end
// the service. The system's time zone is looked up at every wake, so that dates follow it.

#include "platform/foundation/Clock.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/views/Drawing.hpp"
#include "platform/widgetkit/ServedWidget.hpp"
#include "service/ServiceOptions.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace oru::service {

struct ServiceContext {
    std::string program;
    const platform::Clock& clock;
    platform::EnvironmentValues environment;
    // The folder where the service listens for reload requests beside every other running
    // service; none: they cannot reach this service.
    std::optional<std::filesystem::path> reloadFolder;
    // Where the window module is looked for, in order (see `desktopWindowModuleLocations`).
    std::vector<std::filesystem::path> windowModuleLocations;
    // Where the session bus module is looked for, in order (see `moduleLocations`).
    std::vector<std::filesystem::path> sessionBusModuleLocations;
    // Gives the service what it draws with, when an output draws: fonts and the libraries that
    // draw are not even loaded for a service that only writes lines for a bar.
    platform::views::DrawingLoader loadDrawing;
    // The user's settings file, watched while the service runs; none: it has none.
    std::optional<std::filesystem::path> settingsFile;
    // The service's options as the settings file and the command line give them now, or why
    // they cannot be had (naming the file's line); the service takes them on when they differ
    // from those it runs with.
    std::function<std::expected<ServiceOptions, std::string>()> readOptions;
};

// Runs the service until SIGHUP, SIGINT or SIGTERM, or until an output's reader has gone (with
// `once`: shows the entry once and returns); the exit status.
int runWidgetService(const platform::ServedWidget& widget, const ServiceOptions& options,
                     const ServiceContext& context);

}  // namespace oru::service
