#pragma once

// The widget service's entry into a widget process, for one widget declaration.
//
// The process's `main` hands its command line to `widgetMain<Widget>()`, which makes the
// declaration, reads its configuration and serves it: without a command it runs the widget
// service (`runWidgetService`) for the life of the process. The commands are those of a widget
// simulator: they show what a gallery shows of the widget; ask the widget's timeline provider
// for its placeholder, its current entry or its timeline, at the real moment or a given one,
// and print what it answered as JSON; or draw the current entry in a size and an appearance,
// as a picture or as its laid-out view tree.

#include "service/WidgetService.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/DefaultFileManager.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/views/View.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "platform/reload/WidgetCenter.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"

#include <sysexits.h>

#include <algorithm>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace oru::platform {

// What the widget process is entitled to, as its signature would grant it: the one app group
// whose container it shares with its host program, and on whose reload socket the service
// listens.
struct Entitlements {
    std::string applicationGroup;
};

// What the service lends a widget's code: where "now" comes from and the file manager.
struct WidgetEnvironment {
    const Clock& clock;
    const FileManager& fileManager;
};

// A widget that takes no configuration from the user: its kind, how its timeline provider is
// made, and the view that draws an entry, given what the service binds when it draws.
// What the gallery shows of it comes from the modifiers: a display name and a description
// (keys looked up in the widget's own tables), the families it is offered in, and whether the
// service adds margins of its own around the content.
template <TimelineProvider Provider>
struct StaticConfiguration {
    using Entry = typename Provider::Entry;

    std::string kind;
    std::function<Provider(const WidgetEnvironment&)> provider;
    std::function<views::View(const Entry&, const WidgetRenderingEnvironment&)> content;
    // An entry in a few words for panels and bars; none: the widget offers no text form.
    std::function<WidgetSummary(const Entry&, const WidgetRenderingEnvironment&)> summary;

    std::string displayNameKey;
    std::string descriptionKey;
    std::vector<WidgetFamily> families{WidgetFamily::systemSmall, WidgetFamily::systemMedium};
    bool contentMargins = true;

    [[nodiscard]] StaticConfiguration configurationDisplayName(std::string key) const {
        StaticConfiguration changed = *this;
        changed.displayNameKey = std::move(key);
        return changed;
    }
    [[nodiscard]] StaticConfiguration description(std::string key) const {
        StaticConfiguration changed = *this;
        changed.descriptionKey = std::move(key);
        return changed;
    }
    [[nodiscard]] StaticConfiguration supportedFamilies(std::vector<WidgetFamily> offered) const {
        StaticConfiguration changed = *this;
        changed.families = std::move(offered);
        return changed;
    }
    [[nodiscard]] StaticConfiguration textSummary(
        std::function<WidgetSummary(const Entry&, const WidgetRenderingEnvironment&)> summarize)
        const {
        StaticConfiguration changed = *this;
        changed.summary = std::move(summarize);
        return changed;
    }
    [[nodiscard]] StaticConfiguration contentMarginsDisabled() const {
        StaticConfiguration changed = *this;
        changed.contentMargins = false;
        return changed;
    }
};

// What inspection prints about an entry besides its date: named lists of texts. An entry type
// offers them with a function `inspectionFacts(const Entry&)`, found by argument-dependent
// lookup; entries without one print their dates alone.
using EntryFacts = std::vector<std::pair<std::string, std::vector<std::string>>>;

namespace detail {

enum class Command {
    service,
    help,
    version,
    gallery,
    placeholder,
    snapshot,
    timeline,
    render,
    describe
};

struct Invocation {
    Command command = Command::service;
    std::optional<Date> now;  // from --now; none: the real moment
    // render and describe:
    WidgetFamily family = WidgetFamily::systemSmall;
    views::ColorScheme scheme = views::ColorScheme::light;
    double scale = 2;              // render: pixels per point of a PNG
    std::filesystem::path output;  // render: ".png" or ".svg"
    ServiceOptions service;        // the service's own options
};

// The invocation the arguments ask for, or why they are not one.
std::expected<Invocation, std::string> parseCommandLine(int argc, const char* const* argv);
// The usage text, made from the same declaration of the command line as the parser.
std::string usage(std::string_view program);
// "program version" and a line break.
std::string versionLine(std::string_view program);

std::string entryJson(Date date, const EntryFacts& facts);
std::string timelineJson(const std::vector<Date>& dates, const TimelineReloadPolicy& policy,
                         const EntryFacts& facts);

template <class Entry>
EntryFacts factsOf(const Entry& entry) {
    if constexpr (requires {
                      { inspectionFacts(entry) } -> std::convertible_to<EntryFacts>;
                  }) {
        return inspectionFacts(entry);
    } else {
        return {};
    }
}

// The service's view of a configuration: its timelines with the entries' type put aside.
template <class Configuration, class Provider>
ServedWidget servedWidget(const Configuration& configuration, const Provider& provider) {
    using Entry = typename Provider::Entry;
    ServedWidget served{
        .kind = configuration.kind,
        .displayNameKey = configuration.displayNameKey,
        .families = configuration.families,
        .contentMargins = configuration.contentMargins,
        .textSummary = static_cast<bool>(configuration.summary),
        .timeline = {},
    };
    served.timeline = [&provider, content = configuration.content, summary = configuration.summary,
                       family = configuration.families.empty() ? WidgetFamily::systemSmall
                                                               : configuration.families.front()] {
        ServedTimeline timeline;
        provider.getTimeline(
            TimelineProviderContext{.family = family, .isPreview = false},
            [&](Timeline<Entry> given) {
                auto entries = std::make_shared<const std::vector<Entry>>(std::move(given.entries));
                for (const Entry& entry : *entries) timeline.entryDates.push_back(entry.date);
                timeline.policy = given.policy;
                timeline.entries = ComparableEntries(entries);
                timeline.view = [entries, content](std::size_t index,
                                                   const WidgetRenderingEnvironment& environment) {
                    return content((*entries)[index], environment);
                };
                if (summary) {
                    timeline.summary = [entries, summary](
                                           std::size_t index,
                                           const WidgetRenderingEnvironment& environment) {
                        return summary((*entries)[index], environment);
                    };
                }
            });
        return timeline;
    };
    return served;
}

// What a gallery shows of a widget, in the user's language: its kind, display name,
// description and families, as JSON.
std::string galleryJson(std::string_view kind, std::string_view displayNameKey,
                        std::string_view descriptionKey, const std::vector<WidgetFamily>& families,
                        const std::vector<std::string>& preferredLanguages);

// Lays the view out at the family's size and prints its tree (describe) or draws it to the
// output file (render); the exit status.
int drawEntry(std::string_view program, const Invocation& invocation, const views::View& view);

// What the desktop binds when the service draws: the widget's resources beside the program, the
// user's languages and time zone.
WidgetRenderingEnvironment renderingEnvironment(const Invocation& invocation,
                                                const EnvironmentValues& environment);

}  // namespace detail

template <class Widget>
int widgetMain(int argc, const char* const* argv, const Entitlements& entitlements) {
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "widget";

    auto invocation = detail::parseCommandLine(argc, argv);
    if (!invocation) {
        reportProblem(program, invocation.error());
        std::fputs(detail::usage(program).c_str(), stderr);
        return EX_USAGE;
    }
    switch (invocation->command) {
        case detail::Command::help: std::fputs(detail::usage(program).c_str(), stdout); return 0;
        case detail::Command::version:
            std::fputs(detail::versionLine(program).c_str(), stdout);
            return 0;
        default: break;
    }

    const EnvironmentValues environment = EnvironmentValues::current();
    const DefaultFileManager fileManager(UserDirectories::from(environment));
    const SystemClock systemClock;
    const FixedClock fixedClock(invocation->now.value_or(Date{}));
    const Clock& clock = invocation->now ? static_cast<const Clock&>(fixedClock) : systemClock;

    const Widget widget;
    const auto configuration = widget.body();
    if (invocation->command == detail::Command::gallery) {
        std::fputs((detail::galleryJson(configuration.kind, configuration.displayNameKey,
                                        configuration.descriptionKey, configuration.families,
                                        preferredLanguages(environment)) +
                    "\n")
                       .c_str(),
                   stdout);
        return 0;
    }
    if ((invocation->command == detail::Command::render ||
         invocation->command == detail::Command::describe) &&
        std::find(configuration.families.begin(), configuration.families.end(),
                  invocation->family) == configuration.families.end()) {
        reportProblem(program, "the widget is not offered in that size");
        return EX_USAGE;
    }
    const auto provider = configuration.provider(WidgetEnvironment{clock, fileManager});
    if (invocation->command == detail::Command::service) {
        const ServiceContext context{
            .program = program,
            .clock = clock,
            .environment = environment,
            .reloadFolder = reloadSocketFolder(UserDirectories::from(environment),
                                               entitlements.applicationGroup),
            .windowModuleLocations =
                desktopWindowModuleLocations(runningExecutable().value_or(std::filesystem::path())),
        };
        return runWidgetService(detail::servedWidget(configuration, provider), invocation->service,
                                context);
    }
    const TimelineProviderContext context{.family = invocation->family, .isPreview = false};

    std::string printed;
    using Entry = typename std::remove_cvref_t<decltype(provider)>::Entry;
    if (invocation->command == detail::Command::placeholder) {
        const Entry entry = provider.placeholder(context);
        printed = detail::entryJson(entry.date, detail::factsOf(entry));
    } else if (invocation->command == detail::Command::snapshot) {
        provider.getSnapshot(context, [&](Entry entry) {
            printed = detail::entryJson(entry.date, detail::factsOf(entry));
        });
    } else if (invocation->command == detail::Command::render ||
               invocation->command == detail::Command::describe) {
        int status = 0;
        provider.getSnapshot(context, [&](Entry entry) {
            const auto view =
                placedContent(configuration.content(
                                  entry, detail::renderingEnvironment(*invocation, environment)),
                              configuration.contentMargins);
            status = detail::drawEntry(program, *invocation, view);
        });
        return status;
    } else {
        provider.getTimeline(context, [&](Timeline<Entry> timeline) {
            std::vector<Date> dates;
            for (const Entry& entry : timeline.entries) dates.push_back(entry.date);
            const EntryFacts facts =
                timeline.entries.empty() ? EntryFacts{} : detail::factsOf(timeline.entries.front());
            printed = detail::timelineJson(dates, timeline.policy, facts);
        });
    }
    std::fputs((printed + "\n").c_str(), stdout);
    return 0;
}

}  // namespace oru::platform
