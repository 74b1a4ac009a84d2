/*
 * Reads the command line into an `Invocation` and does what the commands share: the usage, the
 * version line, drawing an entry, and writing entries, timelines and the gallery as JSON.
 * `parseCommandLine` declares the options, lets the parser store their raw text in `GivenOptions`,
 * then has `readServiceOptions` or `readCommandOptions` turn that text into typed values,
 * depending on whether a command was given. `usage` goes through the same `declare`, so the help
 * and the parser agree. Bad input comes back as a message in `std::expected`; `drawEntry` reports
 * its own problems and returns an exit status. The JSON functions return text and leave the
 * printing to their caller.
 */
#include "service/WidgetMain.hpp"

#include "platform/drawing/PangoTextMeasurer.hpp"
#include "platform/drawing/Renderer.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/foundation/ReportProblem.hpp"
#include "platform/views/Layout.hpp"

#include <CLI/CLI.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <charconv>
#include <limits>

namespace oru::platform::detail {
namespace {

// RFC 3339, with or without a fractional second.
std::optional<Date> readMoment(std::string_view text) {
    const ISO8601DateFormatter fractional{
        ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    // What the fractional form does not read goes to the plain form; what neither reads comes back
    // empty, and `readCommandOptions` makes a message of that.
    if (auto moment = fractional.date(text)) return moment;
    return ISO8601DateFormatter{ISO8601DateFormatter::internetDateTime}.date(text);
}

// UTC with milliseconds, such as "2026-01-01T00:01:00.000Z".
boost::json::string writeMoment(Date moment) {
    const ISO8601DateFormatter formatter{
        ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    return boost::json::string(formatter.string(moment));
}

// Each fact becomes an array under its name, even when it has a single text. A fact whose name is
// already in the object replaces the value there, so facts must not be named like the keys the
// callers set first: "date", "entries" or "reloadAfter".
void addFacts(boost::json::object& object, const EntryFacts& facts) {
    for (const auto& [name, texts] : facts) {
        boost::json::array list;
        for (const std::string& text : texts) list.emplace_back(text);
        object[name] = std::move(list);
    }
}

// The shortest side of any family's picture, in points.
int smallestSide() {
    double side = std::numeric_limits<double>::infinity();
    // A family added to the widget must be listed here too, or the lower limit of --scale does not
    // take it into account.
    for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
        const views::Size size = displaySize(family);
        side = std::min({side, size.width, size.height});
    }
    // Cutting to whole points rounds the side down, so a scale of 1/side still gives at least one
    // pixel across the real side, and the limit can be written as a plain fraction.
    return static_cast<int>(side);
}

// The largest scale a picture is drawn at, in pixels per point: there the medium widget is
// already 5824 by 2720 pixels (63 MB of pixels in memory). The smallest gives one pixel across
// the smallest widget; below that there is nothing to draw.
constexpr double maximumScale = 16;

// The commands, and which of the options each one takes.
struct CommandDeclaration {
    Command command;
    std::string_view name;
    std::string_view description;
    bool now = false;        // --now
    bool placement = false;  // --family and --scheme, one each
    // Counts only together with `placement`: `readCommandOptions` returns before it reads the
    // picture options of a command without one.
    bool picture = false;    // --scale and --output FILE
};

// One row makes a command: `declare` adds the subcommands from this table, in this order, and
// `parseCommandLine` finds the chosen one in it again by name. Flags left out of a row are false.
// The version is asked for with a flag, so it has no row.
constexpr CommandDeclaration commands[] = {
    {Command::help, "help", "print this text"},
    {Command::gallery, "gallery", "print what a widget gallery shows"},
    {Command::placeholder, "placeholder", "print the placeholder entry", true},
    {Command::snapshot, "snapshot", "print the current entry", true},
    {Command::timeline, "timeline", "print the timeline", true},
    {Command::render, "render", "draw the current entry", true, true, true},
    {Command::describe, "describe", "print the current entry's laid-out view tree", true, true},
};

// The options' values as given, before they are read.
struct GivenOptions {
    // Text is kept as typed, so that a bad value is answered with this program's own message.
    // Whether an option was given at all is told by the parser's count, not by an empty string
    // here: `--output ""` is given, and wrong.
    std::vector<std::string> families;  // the service's, repeatable
    std::vector<std::string> schemes;
    std::string family;  // a command's, once
    std::string scheme;
    std::string now;
    // Bound to the service's option and to the render command's alike, as `output` is. The two do
    // not mix: an option of the service given beside a command is refused.
    std::string scale;
    std::string output;
    bool svg = false;
    bool window = false;
    std::string anchor;
    std::string margin;
    bool once = false;
    std::string text;
    std::string textOutput;
};

// How a list of choices is written: "a|b|c" in the usage, "a, b or c" in a message.
enum class Spelling { usage, message };

std::string alternatives(const std::vector<std::string_view>& names, Spelling spelling) {
    std::string joined;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0) {
            // With three names, index 1 gets ", " and index 2, the last, gets " or "; with two
            // names the only separator is " or ".
            joined += spelling == Spelling::usage ? "|" : index + 1 == names.size() ? " or " : ", ";
        }
        joined += names[index];
    }
    return joined;
}

// --family's values: the sizes' short names, and for the service "all".
std::string familyChoices(bool service, Spelling spelling) {
    std::vector<std::string_view> names;
    // Taken from the table, so the usage and the error messages name the same sizes.
    for (const WidgetFamilyName& row : widgetFamilyNames) names.push_back(row.shortName);
    if (service) names.push_back("all");
    return alternatives(names, spelling);
}

// --scheme's values: the appearances' names; a command draws in a fixed one.
std::string schemeChoices(bool service, Spelling spelling) {
    std::vector<std::string_view> names;
    for (const auto& row : appearanceNames) {
        // The automatic appearance is left out for a command, in step with `readCommandOptions`,
        // which refuses it.
        if (service || row.value != Appearance::automatic) names.push_back(row.name);
    }
    return alternatives(names, spelling);
}

// --anchor's values: the corners' names.
std::string anchorChoices(Spelling spelling) {
    std::vector<std::string_view> names;
    for (const auto& row : windowAnchorNames) names.push_back(row.name);
    return alternatives(names, spelling);
}

// --text's values: the formats' names.
std::string textChoices(Spelling spelling) {
    std::vector<std::string_view> names;
    for (const auto& row : textFormatNames) names.push_back(row.name);
    return alternatives(names, spelling);
}

// The service's options that ask for pictures: with --text, pictures are drawn only when one
// of them is given.
constexpr const char* pictureOptions[] = {"--family", "--scheme", "--output",
                                          "--scale",  "--svg",    "--window"};

// The widest margin around the windows, in points: more leaves no room for a widget on
// ordinary screens.
constexpr int maximumMargin = 1000;

// The command line, declared once: the parser reads it into `given`, and its help is the usage.
void declare(CLI::App& app, GivenOptions& given) {
    // The options keep references to the fields of `given`, so `given` must live until parsing is
    // done. The settings made on `app` first are inherited by options and subcommands at the
    // moment these are added, so they have to stay above them.
    const std::string program = app.get_name();
    app.description(
        "Without a command, the widget service: it keeps the current entry drawn in each size and\n"
        "appearance, as DIR/<size>-<appearance>.png (and .svg with --svg), and with --window in a\n"
        "window on the desktop, until SIGHUP, SIGINT or SIGTERM. With --text, it writes the entry\n"
        "as a line of text whenever what it says changes, for panels and bars; --text alone draws\n"
        "no pictures, which are drawn too when --family, --scheme, --output, --scale, --svg or\n"
        "--window is given. With a command, it inspects or draws the widget.\n");
    app.get_formatter()->label("Usage", "usage");
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    app.get_formatter()->column_width(30);
    // An option given twice counts with its last value instead of being an error: `--scale 1
    // --scale 3` draws at 3.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // No command means the service; more than one is not accepted.
    app.require_subcommand(0, 1);
    // What is left over is refused after parsing, in this program's words.
    app.allow_extras();
    // The flag just makes the parser throw `CallForVersion`; the text printed comes from
    // `versionLine`.
    app.set_version_flag("--version", std::string(), "print the version");
    // Set before the subcommands are added, since each of them takes its help flag from its parent
    // when it is made.
    app.set_help_flag("-h,--help", "print this text");

    // The service: the options without a command.
    app.add_option("--family", given.families, "a size to draw, repeatable (default all)")
        ->type_name(familyChoices(true, Spelling::usage))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // `TakeAll` overrides the default policy set above, so every value given is kept, in its
    // order.
    app.add_option("--scheme", given.schemes,
                   "an appearance to draw, repeatable (default auto, which follows\n"
                   "the desktop)")
        ->type_name(schemeChoices(true, Spelling::usage))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // The default is described here but not applied: without --output, `readServiceOptions` leaves
    // the directory unset by the user.
    app.add_option("--output", given.output,
                   "the pictures' directory (default $XDG_RUNTIME_DIR/" + program +
                       ",\n"
                       "or $XDG_STATE_HOME/" +
                       program + ")")
        ->type_name("DIR");
    app.add_option("--scale", given.scale, "pixels per point of a PNG picture (default 2)")
        ->type_name("N");
    app.add_flag("--svg", given.svg, "an SVG picture beside each PNG picture");
    app.add_flag("--window", given.window, "each picture in a window on the desktop too");
    // The default shown is read from a fresh `ServiceOptions`, so the help follows when that
    // default changes; the same goes for --margin.
    app.add_option("--anchor", given.anchor,
                   "the corner the windows are laid out from, side by side\n"
                   "(default " +
                       std::string(name(ServiceOptions{}.anchor)) + ")")
        ->type_name(anchorChoices(Spelling::usage));
    app.add_option("--margin", given.margin,
                   "points between the windows and from the screen's edges\n"
                   "(default " +
                       std::to_string(ServiceOptions{}.margin) + ")")
        ->type_name("N");
    app.add_flag("--once", given.once, "draw once and end");
    app.add_option("--text", given.text,
                   "a line for a bar at each change: a JSON object (waybar)\n"
                   "or the short text (plain)")
        ->type_name(textChoices(Spelling::usage));
    app.add_option("--text-output", given.textOutput,
                   "append the lines to FILE, not to standard output")
        ->type_name("FILE");

    // Several commands write to the same fields of `given`. That works because at most one command
    // is accepted in a command line.
    for (const CommandDeclaration& declared : commands) {
        CLI::App* command =
            app.add_subcommand(std::string(declared.name), std::string(declared.description))
                ->group("Commands");
        if (declared.placement) {
            // "Needed" is told to the user but not to the parser; `readCommandOptions` checks it,
            // so the message names the command and both options at once.
            command->add_option("--family", given.family, "the size (needed)")
                ->type_name(familyChoices(false, Spelling::usage));
            command->add_option("--scheme", given.scheme, "the appearance (needed)")
                ->type_name(schemeChoices(false, Spelling::usage));
        }
        if (declared.now) {
            command->add_option("--now", given.now, "the moment (default the real one)")
                ->type_name("T");
        }
        if (declared.picture) {
            command
                ->add_option("--scale", given.scale,
                             "pixels per point of a PNG picture (default 2)")
                ->type_name("N");
            command->add_option("--output", given.output, "the picture (needed)")
                ->type_name("FILE.png|FILE.svg");
        }
    }
    // The limits of N are put together from the same values that `readScale` checks against, so
    // the text cannot drift from the check.
    app.footer(
        "T is an RFC 3339 date-time such as 2026-01-01T00:01:00Z. Entries print as JSON, moments\n"
        "in UTC with milliseconds. N is from 1/" +
        std::to_string(smallestSide()) + " (one pixel across the smallest widget) to " +
        std::to_string(static_cast<int>(maximumScale)) + ".\n");
}

// --scale's value, from one pixel across the smallest widget to the largest scale.
std::expected<double, std::string> readScale(std::string_view value) {
    double scale = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
    const int side = smallestSide();
    // The whole text must be a number: "2x" stops before its end and is refused. The lower limit
    // is written as a negated comparison so that "nan", which `from_chars` reads, fails it too.
    // With a side of 170 points, 0.005 gives 0.85 pixels and is refused, while 0.01 gives 1.7 and
    // passes; 16 passes, 16.5 does not.
    if (error != std::errc() || end != value.data() + value.size() || !(scale * side >= 1) ||
        scale > maximumScale) {
        return std::unexpected("--scale is pixels per point, from 1/" + std::to_string(side) +
                               " (one pixel across the smallest widget) to " +
                               std::to_string(static_cast<int>(maximumScale)));
    }
    return scale;
}

// The service's options, read from what was given.
std::expected<ServiceOptions, std::string> readServiceOptions(const GivenOptions& given,
                                                              const CLI::App& app) {
    // Starts from the defaults and changes what was given. The first wrong value ends the reading
    // with its message, so the order of the checks decides which of several mistakes the user
    // hears about.
    ServiceOptions options;
    for (const std::string& value : given.families) {
        // "all" replaces the sizes named before it, and sizes named after it are appended: "small"
        // then "all" gives each family once, while "all" then "small" lists small a second time.
        // Duplicates are not removed here.
        if (value == "all") {
            options.families.clear();
            for (const WidgetFamilyName& row : widgetFamilyNames)
                options.families.push_back(row.family);
            continue;
        }
        const auto family = widgetFamilyNamed(value);
        if (!family)
            return std::unexpected("--family is " + familyChoices(true, Spelling::message));
        options.families.push_back(*family);
    }
    // The list starts out with the automatic appearance; the first one named must replace it, not
    // join it.
    if (!given.schemes.empty()) options.appearances.clear();
    for (const std::string& value : given.schemes) {
        const auto appearance = appearanceNamed(value);
        if (!appearance)
            return std::unexpected("--scheme is " + schemeChoices(true, Spelling::message));
        options.appearances.push_back(*appearance);
    }
    if (app.count("--scale") > 0) {
        const auto scale = readScale(given.scale);
        if (!scale) return std::unexpected(scale.error());
        options.scale = *scale;
    }
    if (app.count("--output") > 0) {
        // An empty value is an error of its own, as it would otherwise become an empty path.
        if (given.output.empty()) return std::unexpected("--output names a directory");
        options.outputDirectory = std::filesystem::path(given.output);
    }
    if (given.once && given.window)
        return std::unexpected("--once and --window do not go together");
    // Both options place windows, so without --window they would do nothing; the user is told so
    // rather than left to wonder. The check comes before their values are read.
    for (const char* option : {"--anchor", "--margin"}) {
        if (app.count(option) > 0 && !given.window) {
            return std::unexpected(std::string(option) + " goes with --window");
        }
    }
    if (app.count("--anchor") > 0) {
        const auto anchor = windowAnchorNamed(given.anchor);
        if (!anchor) return std::unexpected("--anchor is " + anchorChoices(Spelling::message));
        options.anchor = *anchor;
    }
    if (app.count("--margin") > 0) {
        int margin = -1;
        const std::string& value = given.margin;
        const auto [end, error] =
            std::from_chars(value.data(), value.data() + value.size(), margin);
        // Signs, units and overflow are all caught here: "8px" stops before the end, "-1" is below
        // 0, a number too large for an int sets the error, and "1001" is over the maximum. 0 and
        // 1000 are accepted.
        if (error != std::errc() || end != value.data() + value.size() || margin < 0 ||
            margin > maximumMargin) {
            return std::unexpected("--margin is points, from 0 to " +
                                   std::to_string(maximumMargin));
        }
        options.margin = margin;
    }
    options.svg = given.svg;
    options.window = given.window;
    options.once = given.once;
    if (app.count("--text") > 0) {
        options.text = textFormatNamed(given.text);
        if (!options.text) return std::unexpected("--text is " + textChoices(Spelling::message));
        // Reached with --text only; without it `pictures` keeps its default. `--text plain` alone
        // counts none of the picture options and turns pictures off, while `--text plain --svg`
        // leaves them on. A new option that asks for pictures has to be added to `pictureOptions`.
        options.pictures = std::ranges::any_of(
            pictureOptions, [&](const char* option) { return app.count(option) > 0; });
    }
    if (app.count("--text-output") > 0) {
        // Depends on --text having been read above, whichever came first on the command line.
        if (!options.text) return std::unexpected("--text-output goes with --text");
        if (given.textOutput.empty()) return std::unexpected("--text-output names a file");
        options.textOutput = std::filesystem::path(given.textOutput);
    }
    return options;
}

// A command's options, read from what was given into `invocation`.
std::expected<void, std::string> readCommandOptions(const CommandDeclaration& declared,
                                                    const GivenOptions& given,
                                                    const CLI::App& command,
                                                    Invocation& invocation) {
    // The declaration is asked first because `count` throws for an option the command was not
    // declared with. The same holds for the placement and picture options below, which are reached
    // after the matching early returns.
    if (declared.now && command.count("--now") > 0) {
        invocation.now = readMoment(given.now);
        if (!invocation.now) {
            return std::unexpected("--now \"" + given.now +
                                   "\" is no RFC 3339 date-time, such as 2026-01-01T00:01:00Z");
        }
    }
    if (!declared.placement) return {};
    if (command.count("--family") == 0 || command.count("--scheme") == 0) {
        return std::unexpected(std::string(declared.name) + " needs --family and --scheme");
    }
    const auto family = widgetFamilyNamed(given.family);
    if (!family) return std::unexpected("--family is " + familyChoices(false, Spelling::message));
    invocation.family = *family;
    const auto appearance = appearanceNamed(given.scheme);
    // "auto" is a known appearance name, so it passes the lookup and has to be refused separately.
    if (!appearance || *appearance == Appearance::automatic) {
        return std::unexpected("--scheme is " + schemeChoices(false, Spelling::message));
    }
    // With automatic ruled out above, whatever is not dark is light.
    invocation.scheme =
        *appearance == Appearance::dark ? views::ColorScheme::dark : views::ColorScheme::light;
    if (!declared.picture) return {};
    if (command.count("--scale") > 0) {
        const auto scale = readScale(given.scale);
        if (!scale) return std::unexpected(scale.error());
        invocation.scale = *scale;
    }
    if (command.count("--output") == 0)
        return std::unexpected(std::string(declared.name) + " needs --output");
    invocation.output = std::filesystem::path(given.output);
    const auto extension = invocation.output.extension();
    // The extension picks the format in `drawEntry`, so it must be one of the two, in lower case:
    // "entry.PNG" is refused. An empty value and a bare ".png" have no extension and are refused
    // here as well.
    if (extension != ".png" && extension != ".svg") {
        return std::unexpected("--output names a .png or .svg file");
    }
    return {};
}

}  // namespace

// Gives the invocation, or the message for the user. Parsing goes first, then leftover words are
// refused, and only then are the values read, so an unknown option is reported ahead of a bad
// value.
std::expected<Invocation, std::string> parseCommandLine(int argc, const char* const* argv) {
    CLI::App app{"", argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "widget"};
    GivenOptions given;
    declare(app, given);
    try {
        // Help and version requests arrive as exceptions too. Their types derive from
        // `ParseError`, so they must be caught before it, or asking for help would be reported as
        // an error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return Invocation{.command = Command::help};
    } catch (const CLI::CallForVersion&) {
        return Invocation{.command = Command::version};
    } catch (const CLI::ParseError& error) {
        return std::unexpected(std::string(error.what()));
    }

    Invocation invocation;
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    // get_name() gives a copy: kept as a string, not a view of a temporary.
    const std::string commandName = chosen.empty() ? "the service" : chosen.front()->get_name();
    // Looks into the chosen command's leftovers as well as the program's own. Only the first is
    // reported. With no command, a stray "draw" is an unknown command; after `snapshot` it is an
    // unexpected argument.
    if (const std::vector<std::string> left = app.remaining(true); !left.empty()) {
        const std::string& first = left.front();
        if (first.starts_with("-")) {
            return std::unexpected("unknown option \"" + first + "\" for " + commandName);
        }
        return std::unexpected((chosen.empty() ? "unknown command \"" : "unexpected argument \"") +
                               first + "\"");
    }
    // The command keeps the value `Invocation` starts with, which `widgetMain` takes as the
    // service.
    if (chosen.empty()) {
        auto service = readServiceOptions(given, app);
        if (!service) return std::unexpected(service.error());
        invocation.service = std::move(*service);
        return invocation;
    }
    // Cannot miss, since the subcommands were made from this very table; that is why the result is
    // used without a check.
    const auto* declared =
        std::ranges::find(commands, std::string_view(commandName), &CommandDeclaration::name);
    invocation.command = declared->command;
    // The service's options name no command.
    for (const CLI::Option* option : app.get_options()) {
        // Options before the command's name belong to the program, those after it to the command.
        // So `--svg snapshot` is refused here instead of being silently ignored.
        if (option->count() > 0) {
            return std::unexpected(option->get_name() + " goes without a command, not with " +
                                   std::string(declared->name));
        }
    }
    if (auto read = readCommandOptions(*declared, given, *chosen.front(), invocation); !read) {
        return std::unexpected(read.error());
    }
    return invocation;
}

// Nothing is parsed: `given` merely gives the declared options something to refer to. The `All`
// mode writes out each command with its own options.
std::string usage(std::string_view program) {
    CLI::App app{"", std::string(program)};
    GivenOptions given;
    declare(app, given);
    return app.help("", CLI::AppFormatMode::All);
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + ORU_VERSION + "\n";
}

// The family and scheme were checked by `readCommandOptions`. A moment given with --now is not
// part of this: it reaches the entry through the provider's clock.
WidgetRenderingEnvironment renderingEnvironment(const Invocation& invocation,
                                                const EnvironmentValues& environment) {
    return WidgetRenderingEnvironment{
        .widgetFamily = invocation.family,
        .colorScheme = invocation.scheme,
        .mainBundle = Bundle::main(),
        .preferredLanguages = preferredLanguages(environment),
        .timeZone = TimeZone::current(),
    };
}

int drawEntry(std::string_view program, const Invocation& invocation, const views::View& view) {
    const auto fonts = views::FontSet::load();
    if (!fonts) {
        reportProblem(program, describe(fonts.error()));
        return EX_UNAVAILABLE;
    }
    // A replaced font is worth a message but does not stop the drawing.
    for (const std::string& substitution : fonts->substitutions()) {
        reportProblem(program, substitution);
    }
    const views::PangoTextMeasurer measurer(*fonts);
    // Text is measured with the same font set the renderers draw with below; with another set, the
    // laid-out boxes would not match the drawn text.
    const views::LaidOutView laidOut =
        views::layout(view, displaySize(invocation.family), measurer);

    // The tree is all this command wants, so it ends before the output path, which it has not been
    // given, is used.
    if (invocation.command == Command::describe) {
        std::fputs((views::dumpJson(laidOut) + "\n").c_str(), stdout);
        return 0;
    }
    // An SVG picture takes no scale, so --scale has no effect on it. The extension is known to be
    // one of the two by now.
    const auto drawn = invocation.output.extension() == ".svg"
                           ? views::renderSvg(laidOut, invocation.output, *fonts)
                           : views::renderPng(laidOut, invocation.scale, invocation.output, *fonts);
    if (!drawn) {
        reportProblem(program, describe(drawn.error()));
        return EX_IOERR;
    }
    return 0;
}

// The date is set first and stays first in the text. No newline is added; the caller does that.
std::string entryJson(Date date, const EntryFacts& facts) {
    boost::json::object object;
    object["date"] = writeMoment(date);
    addFacts(object, facts);
    return boost::json::serialize(object);
}

// Entries are written as their moments alone; `facts` goes in once for the whole timeline, not
// once per entry.
std::string timelineJson(const std::vector<Date>& dates, const TimelineReloadPolicy& policy,
                         const EntryFacts& facts) {
    boost::json::object object;
    boost::json::array entries;
    for (Date date : dates) entries.emplace_back(writeMoment(date));
    object["entries"] = std::move(entries);
    // Every policy but "after" with a date writes null, so the key is there in each case and a
    // reader need not test for it.
    if (policy.kind == TimelineReloadPolicy::Kind::after && policy.date) {
        object["reloadAfter"] = writeMoment(*policy.date);
    } else {
        object["reloadAfter"] = nullptr;
    }
    addFacts(object, facts);
    return boost::json::serialize(object);
}

// The kind is written as it is, while the name and description are keys, looked up in the
// program's own resources for the preferred languages. Families keep the order they are passed in.
std::string galleryJson(std::string_view kind, std::string_view displayNameKey,
                        std::string_view descriptionKey, const std::vector<WidgetFamily>& families,
                        const std::vector<std::string>& preferredLanguages) {
    // The gallery speaks the user's language.
    const std::shared_ptr<const Bundle> resources = Bundle::main();
    boost::json::object object;
    object["kind"] = boost::json::string(kind);
    object["displayName"] =
        boost::json::string(widgetText(*resources, displayNameKey, preferredLanguages));
    object["description"] =
        boost::json::string(widgetText(*resources, descriptionKey, preferredLanguages));
    boost::json::array offered;
    for (WidgetFamily family : families) offered.emplace_back(boost::json::string(name(family)));
    object["families"] = std::move(offered);
    return boost::json::serialize(object);
}

}  // namespace oru::platform::detail
