#pragma once

// The widget service on the Linux desktop: it keeps a widget's current entry drawn, in each
// placement (a size and an appearance), for as long as the process runs.
//
// It asks the widget's timeline provider for a timeline, shows at every moment the latest entry
// whose date has come (see `TimelineSchedule`), asks again once the timeline's reload policy
// says so, and at once when a reload request for the widget's kind arrives on the reload
// socket. Each placement's picture is a PNG file (and an SVG file on request) in the output
// directory, replaced in one step whenever it changes, and, on request, a window on the desktop.
// On request too, the entry as text for panels and bars (see `WidgetTextLine`): a line written
// whenever what it says changes, on standard output or appended to a file; with text alone, the
// service draws no pictures.
// Everything happens on one thread, in GLib's main loop: it sleeps until the next moment (on
// the wall clock, so that it wakes in time after the machine slept), a request, a change of
// the desktop's appearance, a setting of the wall clock, or SIGHUP/SIGINT/SIGTERM, which end
// the service. The system's time zone is looked up at every wake, so that dates follow it.

#include "service/DesktopWindow.hpp"
#include "platform/foundation/Clock.hpp"
#include "platform/foundation/Date.hpp"
#include "platform/foundation/NameTable.hpp"
#include "platform/foundation/UserDirectories.hpp"
#include "platform/views/LaidOutView.hpp"
#include "platform/views/View.hpp"
#include "platform/widgetkit/ServiceLoop.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "platform/widgetkit/WidgetRendering.hpp"
#include "platform/widgetkit/WidgetSummary.hpp"
#include "platform/widgetkit/WidgetTextLine.hpp"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform {

// An appearance the service draws in: a fixed one, or the one the desktop prefers (light when
// the desktop states no preference).
enum class Appearance { light, dark, automatic };

// Each appearance's name, as the command line and the service's pictures use it.
inline constexpr ValueName<Appearance> appearanceNames[] = {
    {Appearance::light, "light"},
    {Appearance::dark, "dark"},
    {Appearance::automatic, "auto"},
};

std::string_view name(Appearance appearance);
// The appearance with that name, if any.
std::optional<Appearance> appearanceNamed(std::string_view name);

// A size and an appearance that the service keeps drawn.
struct Placement {
    WidgetFamily family = WidgetFamily::systemSmall;
    Appearance appearance = Appearance::automatic;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// The base name of a placement's pictures, such as "small-dark" or "medium-auto".
std::string fileBaseName(const Placement& placement);

struct ServiceOptions {
    // The sizes to draw; none named: every family the widget is offered in.
    std::vector<WidgetFamily> families;
    std::vector<Appearance> appearances{Appearance::automatic};
    // Where the pictures go; none: `defaultOutputDirectory`.
    std::optional<std::filesystem::path> outputDirectory;
    bool svg = false;     // an SVG file beside each PNG file
    double scale = 2;     // pixels per point of the PNG files
    bool window = false;  // a desktop window per placement
    // Where the windows go: the corner they are laid out from, side by side along its top or
    // bottom edge, and the points between them and from the screen's edges.
    WindowAnchor anchor = WindowAnchor::topRight;
    int margin = 16;
    bool once = false;  // draw the current entry and end
    // The entry as a line of text in this format at every change; none: no text.
    std::optional<TextFormat> text;
    // Where the lines are appended; none: standard output.
    std::optional<std::filesystem::path> textOutput;
    // Whether the placements are drawn: without text always, with text when asked.
    bool pictures = true;
};

// A timeline as the service keeps it, the type of its entries put aside: their dates, the
// reload policy, the entries for telling whether one shows what another showed, and the view of
// the entry at an index for a rendering environment.
struct ServedTimeline {
    std::vector<Date> entryDates;
    TimelineReloadPolicy policy;
    ComparableEntries entries;
    std::function<views::View(std::size_t entry, const WidgetRenderingEnvironment&)> view;
    // The entry at an index in a few words; none when the widget offers no text form.
    std::function<WidgetSummary(std::size_t entry, const WidgetRenderingEnvironment&)> summary;
};

// What the service needs of a widget declaration.
struct ServedWidget {
    std::string kind;
    std::string displayNameKey;
    std::vector<WidgetFamily> families;  // offered, in order
    bool contentMargins = true;
    // Whether its entries can be said in a few words (`ServedTimeline::summary`).
    bool textSummary = false;
    // Asks the timeline provider for a timeline.
    std::function<ServedTimeline()> timeline;
};

struct ServiceContext {
    std::string program;
    const Clock& clock;
    EnvironmentValues environment;
    // The folder where the service listens for reload requests beside every other running
    // service; none: they cannot reach this service.
    std::optional<std::filesystem::path> reloadFolder;
    // Where the window module is looked for, in order (see `desktopWindowModuleLocations`).
    std::vector<std::filesystem::path> windowModuleLocations;
};

// The margin the service puts around a widget's content unless the widget disables it, in
// points on every edge.
inline constexpr double serviceContentMargin = 16;

// The widget's content as the service places it: inside the service's margin, or filling the
// widget when the widget has disabled content margins.
views::View placedContent(views::View content, bool contentMargins);

// <runtime directory>/<program>, or without a runtime directory <state home>/<program>; none
// when neither is known.
std::optional<std::filesystem::path> defaultOutputDirectory(const UserDirectories& directories,
                                                            std::string_view program);

// The placements the options ask for, in family then appearance order; every asked family must
// be offered by the widget.
std::vector<Placement> placements(const ServiceOptions& options,
                                  const std::vector<WidgetFamily>& offered);

// Where windows of these widths (points), laid out side by side from a corner, go along its
// edge, beyond the margin: the first at 0, each next one past the one before it and a margin.
std::vector<int> windowOffsets(const std::vector<int>& widths, int margin);

// What a window says of a laid-out tree: its texts in reading order, one a line.
std::string windowDescription(const views::LaidOutView& tree);

// Runs the service until SIGHUP, SIGINT or SIGTERM, or until the reader of its text lines has
// gone (with `once`: draws and returns); the exit status.
int runWidgetService(const ServedWidget& widget, const ServiceOptions& options,
                     const ServiceContext& context);

}  // namespace oru::platform
