/*
 * Turns a widget's command line into an Invocation and carries out the parts that do not depend on
 * the particular widget. parseCommandLine reads the arguments from left to right and returns the
 * first problem as a sentence for the user. To draw, renderingEnvironment gathers what a view may
 * read, and drawEntry lays the view out and prints or writes it. The JSON functions build an
 * object member by member and put the entry's facts in last. Failures come back as values or exit
 * statuses; nothing here ends the process.
 */
#include "platform/widgetkit/WidgetMain.hpp"

#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/views/Layout.hpp"
#include "platform/views/PangoTextMeasurer.hpp"
#include "platform/views/Renderer.hpp"

#include <boost/json.hpp>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <span>

namespace platform::detail {
namespace {

// RFC 3339, with or without a fractional second.
std::optional<Date> readMoment(std::string_view text) {
    const ISO8601DateFormatter fractional{ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    if (auto moment = fractional.date(text)) return moment;
    return ISO8601DateFormatter{ISO8601DateFormatter::internetDateTime}.date(text);
}

// UTC with milliseconds, such as "2026-01-01T00:01:00.000Z".
boost::json::string writeMoment(Date moment) {
    const ISO8601DateFormatter formatter{ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    return boost::json::string(formatter.string(moment));
}

// Each fact becomes an array of strings under its name, an empty one when it has no texts. A name
// the object already holds is overwritten, so a fact called "date", "entries" or "reloadAfter"
// would displace what the JSON functions put there first.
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
    // The families are listed by hand: a new one has to be added here too, or the lower limit of
    // --scale ignores its size. With 170 by 170 and 364 by 170 points the result is 170.
    for (WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium}) {
        const views::Size size = displaySize(family);
        side = std::min({side, size.width, size.height});
    }
    return static_cast<int>(side);
}

// The largest scale a picture is drawn at, in pixels per point: there the medium widget is
// already 5824 by 2720 pixels (63 MB of pixels in memory). The smallest gives one pixel across
// the smallest widget; below that there is nothing to draw.
constexpr double maximumScale = 16;

}  // namespace

std::expected<Invocation, std::string> parseCommandLine(int argc, const char* const* argv) {
    const std::span<const char* const> arguments(argv, static_cast<std::size_t>(argc));
    Invocation invocation;

    // The command, when the first argument names one; without, the options are the service's.
    std::size_t at = 1;
    std::string_view command = "the service";
    // A command counts only as the very first argument. In "--svg render" the service is chosen,
    // and "render" is then refused as an unknown option.
    if (arguments.size() > 1 && !std::string_view(arguments[1]).starts_with("-")) {
        command = arguments[1];
        const std::pair<std::string_view, Command> commands[] = {
            {"help", Command::help},         {"gallery", Command::gallery},
            {"placeholder", Command::placeholder}, {"snapshot", Command::snapshot},
            {"timeline", Command::timeline}, {"render", Command::render},
            {"describe", Command::describe},
        };
        const auto* named = std::find_if(std::begin(commands), std::end(commands),
                                         [&](const auto& entry) { return entry.first == command; });
        if (named == std::end(commands)) {
            return std::unexpected("unknown command \"" + std::string(command) + "\"");
        }
        invocation.command = named->second;
        at = 2;
    }
    const Command chosen = invocation.command;
    // These groups decide which options are accepted: help and gallery are in none and take only
    // --help; placeholder, snapshot and timeline add --now; describe adds --family and --scheme;
    // render adds --scale and --output. The service takes all of these but --now.
    const bool service = chosen == Command::service;
    const bool draws = chosen == Command::render || chosen == Command::describe;
    const bool inspects = chosen == Command::placeholder || chosen == Command::snapshot ||
                          chosen == Command::timeline || draws;

    bool familyGiven = false;
    bool schemeGiven = false;
    bool appearancesGiven = false;
    for (; at < arguments.size(); ++at) {
        const std::string_view option = arguments[at];
        // Looked at before the option is matched to the command, so help works with each of them.
        // A problem earlier on the line still comes first, and "--help" standing where a value
        // belongs is taken as that value.
        if (option == "--help" || option == "-h") {
            invocation.command = Command::help;
            return invocation;
        }
        // Switches, which take no value.
        if (service && (option == "--svg" || option == "--window" || option == "--once")) {
            bool& flag = option == "--svg"      ? invocation.service.svg
                         : option == "--window" ? invocation.service.window
                                                : invocation.service.once;
            flag = true;
            continue;
        }
        // An option that does not belong to the command is refused here, before its value is
        // looked at. The branches below rely on this, and the last ones take --output for granted.
        const bool takesValue = (inspects && option == "--now") ||
                                ((draws || service) && (option == "--family" || option == "--scheme")) ||
                                ((chosen == Command::render || service) &&
                                 (option == "--scale" || option == "--output"));
        if (!takesValue) {
            return std::unexpected("unknown option \"" + std::string(option) + "\" for " +
                                   std::string(command));
        }
        // Moves on to the value, whatever it looks like, even with a leading dash; the loop's own
        // step then goes past it.
        if (++at == arguments.size()) {
            return std::unexpected(std::string(option) + " needs a value");
        }
        const std::string_view value = arguments[at];
        if (option == "--now") {
            invocation.now = readMoment(value);
            if (!invocation.now) {
                return std::unexpected("--now \"" + std::string(value) +
                                       "\" is no RFC 3339 date-time, such as 2026-01-01T00:01:00Z");
            }
        } else if (option == "--family") {
            const bool all = service && value == "all";
            familyGiven = value == "small" || value == "medium" || all;
            if (!familyGiven) {
                return std::unexpected(service ? "--family is small, medium or all"
                                               : "--family is small or medium");
            }
            if (all) {
                // Replaces the sizes gathered so far, so "--family small --family all" gives two
                // sizes and not three.
                invocation.service.families = {WidgetFamily::systemSmall, WidgetFamily::systemMedium};
                continue;
            }
            // Kept twice: a drawing command uses the single family, where the last one given wins,
            // while the list collects them for the service.
            invocation.family = value == "small" ? WidgetFamily::systemSmall : WidgetFamily::systemMedium;
            invocation.service.families.push_back(invocation.family);
        } else if (option == "--scheme") {
            const bool automatic = service && value == "auto";
            schemeGiven = value == "light" || value == "dark" || automatic;
            if (!schemeGiven) {
                return std::unexpected(service ? "--scheme is light, dark or auto"
                                               : "--scheme is light or dark");
            }
            invocation.scheme = value == "dark" ? views::ColorScheme::dark : views::ColorScheme::light;
            // The first --scheme replaces the default appearance; later ones add to it.
            if (!appearancesGiven) invocation.service.appearances.clear();
            appearancesGiven = true;
            invocation.service.appearances.push_back(
                automatic ? Appearance::automatic
                          : (value == "dark" ? Appearance::dark : Appearance::light));
        } else if (option == "--scale") {
            double scale = 0;
            // from_chars stops at the first character that does not fit, so "2x" is caught below
            // because the end falls short of the value's.
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
            const int side = smallestSide();
            // The negated comparison also refuses "nan", which from_chars accepts and which fails
            // every comparison. With a side of 170, 0.005 gives 0.85 pixels and is refused, while
            // 0.01 gives 1.7 and passes; "inf" fails the upper limit.
            if (error != std::errc() || end != value.data() + value.size() || !(scale * side >= 1) ||
                scale > maximumScale) {
                return std::unexpected(
                    "--scale is pixels per point, from 1/" + std::to_string(side) +
                    " (one pixel across the smallest widget) to " +
                    std::to_string(static_cast<int>(maximumScale)));
            }
            invocation.scale = scale;
            invocation.service.scale = scale;
        } else if (service) {
            if (value.empty()) return std::unexpected("--output names a directory");
            invocation.service.outputDirectory = std::filesystem::path(value);
        } else {
            invocation.output = std::filesystem::path(value);
            // The extension chooses the format in drawEntry, so it is settled here. The comparison
            // is exact: "a.PNG" is refused, and so is a file called just ".png", which counts as a
            // name without an extension.
            const auto extension = invocation.output.extension();
            if (extension != ".png" && extension != ".svg") {
                return std::unexpected("--output names a .png or .svg file");
            }
        }
    }
    if (draws && (!familyGiven || !schemeGiven)) {
        return std::unexpected(std::string(command) + " needs --family and --scheme");
    }
    // An empty --output value was refused above for its missing extension, so an empty path here
    // means the option was not given.
    if (chosen == Command::render && invocation.output.empty()) {
        return std::unexpected("render needs --output");
    }
    if (invocation.service.once && invocation.service.window) {
        return std::unexpected("--once and --window do not go together");
    }
    return invocation;
}

// The limits are written out as plain text: a change to displaySize, maximumScale or the accepted
// options has to be made here too.
std::string usage(std::string_view program) {
    const std::string name(program);
    return "usage:\n"
           "  " + name + " [--family small|medium|all] [--scheme light|dark|auto]\n"
           "        [--output DIR] [--scale N] [--svg] [--window | --once]\n"
           "        run the widget service: keep the current entry drawn in each size and\n"
           "        appearance, as DIR/<size>-<appearance>.png (and .svg with --svg), and with\n"
           "        --window in a window on the desktop; --once draws once and ends. Both\n"
           "        options may be repeated; the defaults are all and auto, auto following the\n"
           "        desktop's light or dark style. Without --output, DIR is\n"
           "        $XDG_RUNTIME_DIR/" + name + " (or $XDG_STATE_HOME/" + name + ").\n"
           "        Ends on SIGHUP, SIGINT or SIGTERM.\n"
           "  " + name + " gallery                 print what a widget gallery shows\n"
           "  " + name + " placeholder [--now T]   print the placeholder entry\n"
           "  " + name + " snapshot [--now T]      print the current entry\n"
           "  " + name + " timeline [--now T]      print the timeline\n"
           "  " + name + " render --family small|medium --scheme light|dark [--now T]\n"
           "        [--scale N] --output FILE.png|FILE.svg   draw the current entry\n"
           "  " + name + " describe --family small|medium --scheme light|dark [--now T]\n"
           "        print the current entry's laid-out view tree\n"
           "  " + name + " --help                  print this text\n"
           "T is an RFC 3339 date-time such as 2026-01-01T00:01:00Z; without --now the real\n"
           "moment is used. Entries print as JSON, moments in UTC with milliseconds. A PNG is\n"
           "drawn at N pixels per point (default 2; from 1/170 to 16).\n";
}

WidgetRenderingEnvironment renderingEnvironment(const Invocation& invocation,
                                                const EnvironmentValues& environment) {
    // The contrast is not set, so it stays at the structure's default, standard. The languages
    // come from the environment passed in, not from the process.
    return WidgetRenderingEnvironment{
        .widgetFamily = invocation.family,
        .colorScheme = invocation.scheme,
        .mainBundle = Bundle::main(),
        .preferredLanguages = preferredLanguages(environment),
        .timeZone = TimeZone::current(),
    };
}

// Returns the exit status: 0, EX_UNAVAILABLE without fonts, or EX_IOERR when the picture fails.
// describe takes the same path up to the layout and stops there, so it prints the tree that a
// picture with the same options is drawn from.
int drawEntry(std::string_view program, const Invocation& invocation, const views::View& view) {
    const auto fonts = views::FontSet::load();
    if (!fonts) return report(program, describe(fonts.error()), EX_UNAVAILABLE);
    const views::PangoTextMeasurer measurer(*fonts);
    const views::LaidOutView laidOut = views::layout(view, displaySize(invocation.family), measurer);

    if (invocation.command == Command::describe) {
        std::fputs((views::dumpJson(laidOut) + "\n").c_str(), stdout);
        return 0;
    }
    // Only a PNG takes the scale: at 2 pixels per point the small widget becomes 340 by 340
    // pixels.
    const auto drawn = invocation.output.extension() == ".svg"
                           ? views::renderSvg(laidOut, invocation.output, *fonts)
                           : views::renderPng(laidOut, invocation.scale, invocation.output, *fonts);
    if (!drawn) return report(program, describe(drawn.error()), EX_IOERR);
    return 0;
}

std::string entryJson(Date date, const EntryFacts& facts) {
    boost::json::object object;
    object["date"] = writeMoment(date);
    addFacts(object, facts);
    return boost::json::serialize(object);
}

// The facts are written once for the whole timeline, not for each entry. Without dates, "entries"
// is an empty array.
std::string timelineJson(const std::vector<Date>& dates, const TimelineReloadPolicy& policy,
                         const EntryFacts& facts) {
    boost::json::object object;
    boost::json::array entries;
    for (Date date : dates) entries.emplace_back(writeMoment(date));
    object["entries"] = std::move(entries);
    // Any other policy, or an after without its date, gives null, so a reader finds the member
    // either way.
    if (policy.kind == TimelineReloadPolicy::Kind::after && policy.date) {
        object["reloadAfter"] = writeMoment(*policy.date);
    } else {
        object["reloadAfter"] = nullptr;
    }
    addFacts(object, facts);
    return boost::json::serialize(object);
}

// The kind is copied unchanged, while the display name and the description are keys that
// widgetText turns into words. The families keep the order they are passed in.
std::string galleryJson(std::string_view kind, std::string_view displayNameKey,
                        std::string_view descriptionKey, const std::vector<WidgetFamily>& families,
                        const std::vector<std::string>& preferredLanguages) {
    // The gallery speaks the user's language.
    const std::shared_ptr<const Bundle> resources = Bundle::main();
    boost::json::object object;
    object["kind"] = boost::json::string(kind);
    object["displayName"] = boost::json::string(widgetText(*resources, displayNameKey, preferredLanguages));
    object["description"] = boost::json::string(widgetText(*resources, descriptionKey, preferredLanguages));
    boost::json::array offered;
    for (WidgetFamily family : families) offered.emplace_back(boost::json::string(name(family)));
    object["families"] = std::move(offered);
    return boost::json::serialize(object);
}

// Hands the status back so that a caller can print and return in one statement, as drawEntry does.
// The program's length is passed to the format because a string_view need not end in a null
// character.
int report(std::string_view program, const std::string& problem, int status) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.size()), program.data(),
                 problem.c_str());
    return status;
}

}  // namespace platform::detail
