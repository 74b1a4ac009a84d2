/*
 * Takes the process from its arguments to its exit status. The arguments are parsed once to learn
 * the command, and help and version are answered before anything else is set up. Then the clock,
 * file manager, configuration and provider are made as locals of `widgetMain`, and either
 * `inspect` prints or draws one answer, or `runWidgetService` takes over. The service's context
 * carries `readOptions`, which parses the same arguments again together with the settings file.
 * That closure refers to the locals, so it must not be called after `widgetMain` returns.
 */
#pragma once

// The entry into a widget process, for one widget declaration.
//
// The process's `main` hands its command line to `widgetMain<Widget>()`, which makes the
// declaration, reads its configuration and serves it: without a command it runs the widget
// service (`runWidgetService`) for the life of the process; with one, an inspection command
// (see `Inspection`).

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/LoadableModule.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/reload/WidgetCenter.hpp"
#include "platform/views/DrawingModule.hpp"
#include "platform/widgetkit/ServedWidget.hpp"
#include "platform/widgetkit/StaticConfiguration.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "service/CommandLine.hpp"
#include "service/DesktopAppearance.hpp"
#include "service/Inspection.hpp"
#include "service/WidgetService.hpp"
#include "service/outputs/DesktopWindow.hpp"
#include "service/outputs/Placement.hpp"

#include <sysexits.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace oru::service {

// What the widget process is entitled to, as its signature would grant it: the one app group
// whose container it shares with its host program, and on whose reload socket the service
// listens.
struct Entitlements {
    // Goes to `reloadSocketFolder` with the user's directories, to find the folder the service
    // listens in.
    std::string applicationGroup;
};

// Answers an inspection command about `configuration`'s provider; the exit status.
template <class Configuration, class Provider>
int inspect(std::string_view program, const Invocation& invocation,
            const Configuration& configuration, const Provider& provider,
            const platform::EnvironmentValues& environment,
            const platform::views::DrawingLoader& loadDrawing) {
    // For commands that take no --family, this is the family an `Invocation` starts with.
    const platform::TimelineProviderContext context{.family = invocation.family,
                                                    .isPreview = false};
    switch (invocation.command) {
        // Asked of the provider directly, unlike the current entry, which goes through
        // `snapshotOf`.
        case Command::placeholder: {
            const auto entry = provider.placeholder(context);
            std::fputs((entryJson(entry.date, factsOf(entry)) + "\n").c_str(), stdout);
            return 0;
        }
        case Command::snapshot: {
            const auto entry = platform::snapshotOf(provider, context);
            std::fputs((entryJson(entry.date, factsOf(entry)) + "\n").c_str(), stdout);
            return 0;
        }
        case Command::render:
        // Both commands build the same content, and `drawEntry` tells them apart. The loader is
        // handed on uncalled; the commands that print entries as JSON have no use for it.
        case Command::describe: {
            const auto entry = platform::snapshotOf(provider, context);
            return drawEntry(
                program, invocation,
                placedContent(
                    configuration.content(entry, renderingEnvironment(invocation, environment)),
                    configuration.contentMargins),
                loadDrawing);
        }
        // `widgetMain` has answered help, version and gallery by now and runs the service itself,
        // which leaves the timeline.
        default: {
            const auto timeline = platform::timelineOf(provider, context);
            std::vector<platform::Date> dates;
            for (const auto& entry : timeline.entries) dates.push_back(entry.date);
            // The first entry speaks for the whole timeline. An empty one has no front to read, so
            // it gets no facts.
            const EntryFacts facts =
                timeline.entries.empty() ? EntryFacts{} : factsOf(timeline.entries.front());
            std::fputs((timelineJson(dates, timeline.policy, facts) + "\n").c_str(), stdout);
            return 0;
        }
    }
}

template <class Widget>
int widgetMain(int argc, const char* const* argv, const Entitlements& entitlements) {
    // This name also picks the settings folder below: started as "/usr/bin/clock", the program
    // reads "clock/config" in the configuration directory, and under another name another file.
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "widget";

    // Parsed without the settings file, so a mistake on the command line itself ends the process
    // here, before any file is read.
    auto invocation = parseCommandLine(argc, argv);
    if (!invocation) {
        platform::reportProblem(program, invocation.error());
        platform::reportProblem(program, "run '" + program + " --help' for the usage");
        return EX_USAGE;
    }
    switch (invocation->command) {
        case Command::help: std::fputs(usage(program).c_str(), stdout); return 0;
        case Command::version: std::fputs(versionLine(program).c_str(), stdout); return 0;
        default: break;
    }

    const auto environment = platform::EnvironmentValues::current();
    const auto directories = platform::UserDirectories::from(environment);
    const platform::DefaultFileManager fileManager(directories);
    const platform::SystemClock systemClock;
    // Without --now this holds a default date that nobody reads, as the next line then picks the
    // system clock.
    const platform::FixedClock fixedClock(invocation->now.value_or(platform::Date{}));
    // The cast gives both branches one type, so `clock` refers to one of the two locals and
    // nothing is copied.
    const platform::Clock& clock =
        invocation->now ? static_cast<const platform::Clock&>(fixedClock) : systemClock;

    const Widget widget;
    const auto configuration = widget.body();
    // Needs the configuration alone, so it is answered before a provider is made.
    if (invocation->command == Command::gallery) {
        std::fputs((galleryJson(configuration.kind, configuration.displayNameKey,
                                configuration.descriptionKey, configuration.families,
                                platform::preferredLanguages(environment)) +
                    "\n")
                       .c_str(),
                   stdout);
        return 0;
    }
    // These are the two commands that take --family; a known size may still be one this widget
    // does not offer.
    if ((invocation->command == Command::render || invocation->command == Command::describe) &&
        std::ranges::find(configuration.families, invocation->family) ==
            configuration.families.end()) {
        platform::reportProblem(program, "the widget is not offered in that size");
        return EX_USAGE;
    }
    // The service takes its options from the user's settings file too, and again whenever the
    // file changes; the commands do not read it.
    const std::optional<std::filesystem::path> settingsFile =
        directories.configHome ? std::optional(*directories.configHome / program / "config")
                               : std::nullopt;
    // Each call loads the file anew, so it sees the latest settings. It is called once below and
    // again by the service when the file changes. Any error is returned as a message and changes
    // nothing.
    const std::function<std::expected<ServiceOptions, std::string>()> readOptions =
        [&]() -> std::expected<ServiceOptions, std::string> {
        std::optional<SettingsSource> settings;
        if (settingsFile) {
            auto loaded = loadSettings(fileManager, *settingsFile);
            if (!loaded) return std::unexpected(loaded.error());
            settings = std::move(*loaded);
        }
        auto read = parseCommandLine(argc, argv, settings ? &*settings : nullptr);
        if (!read) return std::unexpected(read.error());
        return std::move(read->service);
    };
    if (invocation->command == Command::service) {
        // On failure `invocation->service` keeps what the first parse gave, so a broken settings
        // file does not stop the service from starting.
        if (auto withSettings = readOptions()) {
            invocation->service = std::move(*withSettings);
        } else {
            platform::reportProblem(program,
                                    withSettings.error() + "; the command line alone counts");
        }
    }

    // The clock chosen above enters here, which is how --now decides the moment of the entries.
    const auto provider = configuration.provider(platform::WidgetEnvironment{clock, fileManager});
    const std::filesystem::path executable =
        platform::runningExecutable().value_or(std::filesystem::path());
    // Nothing is loaded until this is called; a service whose outputs draw no placements does not
    // call it. `executable` is held by reference and must outlive it.
    const platform::views::DrawingLoader loadDrawing = [&executable] {
        return platform::views::loadDrawing(
            platform::moduleLocations(executable, platform::views::drawingModuleName));
    };
    if (invocation->command != Command::service) {
        return inspect(program, *invocation, configuration, provider, environment, loadDrawing);
    }
    const ServiceContext context{
        .program = program,
        .clock = clock,
        .environment = environment,
        .reloadFolder = platform::reloadSocketFolder(directories, entitlements.applicationGroup),
        .windowModuleLocations = desktopWindowModuleLocations(executable),
        .sessionBusModuleLocations = platform::moduleLocations(executable, sessionBusModuleName),
        .loadDrawing = loadDrawing,
        .settingsFile = settingsFile,
        .readOptions = readOptions,
    };
    // Returns when the service ends, so the locals the context refers to last as long as they are
    // needed.
    return runWidgetService(platform::servedWidget(configuration, provider), invocation->service,
                            context);
}

}  // namespace oru::service
