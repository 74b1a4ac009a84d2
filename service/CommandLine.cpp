/*
 * Reads the service's command line and settings into an Invocation, and makes the usage text from
 * the same declaration that the arguments are parsed against. parseCommandLine declares the
 * options, lets the platform's parser sort the arguments, and answers help and version first.
 * Without a command, withSettings puts the settings in front of the given options, and
 * readServiceOptions turns the result into sizes, appearances and outputs. With a command, the
 * settings are left aside and readCommandOptions fills the Invocation as the command's row in the
 * table directs. Problems travel back as text for the caller to show.
 */
#include "service/CommandLine.hpp"

#include "platform/foundation/Error.hpp"
#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "platform/foundation/OptionParser.hpp"
#include "service/outputs/OptionChoices.hpp"
#include "service/outputs/OutputKinds.hpp"
#include "service/outputs/PictureOutput.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace oru::service {
namespace {

// RFC 3339, with or without a fractional second.
std::optional<platform::Date> readMoment(std::string_view text) {
    using platform::ISO8601DateFormatter;
    const ISO8601DateFormatter fractional{
        ISO8601DateFormatter::internetDateTimeWithFractionalSeconds};
    if (auto moment = fractional.date(text)) return moment;
    return ISO8601DateFormatter{ISO8601DateFormatter::internetDateTime}.date(text);
}

// The commands, and which of the options each one takes.
struct CommandDeclaration {
    Command command;
    std::string_view name;
    std::string_view description;
    bool now = false;        // --now
    bool placement = false;  // --family and --scheme, one each, and --contrast
    // Has an effect on reading only when placement is set too: readCommandOptions returns before
    // the picture's options for a command without a size and an appearance.
    bool picture = false;    // --scale and --output FILE
};

// One row drives the declaration, the usage and the reading of a command's options, so a new
// command starts here. The trailing flags go by position (now, placement, picture): describe sets
// the first two and render all three.
constexpr CommandDeclaration commands[] = {
    {Command::help, "help", "print this text"},
    {Command::gallery, "gallery", "print what a widget gallery shows"},
    {Command::placeholder, "placeholder", "print the placeholder entry", true},
    {Command::snapshot, "snapshot", "print the current entry", true},
    {Command::timeline, "timeline", "print the timeline", true},
    {Command::render, "render", "draw the current entry", true, true, true},
    {Command::describe, "describe", "print the current entry's laid-out view tree", true, true},
};

// --family's values: the sizes' short names, and for the service "all".
std::vector<std::string> familyChoices(bool service) {
    // Taken from the table of sizes in its order, for the declaration and the error messages
    // alike, so a size added there is offered in both.
    std::vector<std::string> names;
    for (const auto& row : platform::widgetFamilyNames) names.emplace_back(row.shortName);
    if (service) names.emplace_back("all");
    return names;
}

// The values of --scheme (appearances) or --contrast (contrasts): their names; a command draws
// in a fixed one, so it is not offered the one that follows the desktop.
template <class Value, std::size_t count>
std::vector<std::string> drawingChoices(const platform::ValueName<Value> (&table)[count],
                                        bool service) {
    std::vector<std::string> names;
    for (const auto& row : table) {
        // Each enumeration used with this template needs a value called automatic; its row is
        // dropped for a command and kept for the service.
        if (service || row.value != Value::automatic) names.emplace_back(row.name);
    }
    return names;
}

std::vector<std::string> schemeChoices(bool service) {
    return drawingChoices(appearanceNames, service);
}

std::vector<std::string> contrastChoices(bool service) {
    return drawingChoices(contrastNames, service);
}

constexpr std::string_view serviceDescription =
    "Without a command, the widget service: it keeps the current entry drawn in each size and\n"
    "appearance, as DIR/<size>-<appearance>.png (and .svg with --svg), and with --window in a\n"
    "window on the desktop, until SIGHUP, SIGINT or SIGTERM. With --text, it writes the entry\n"
    "as a line of text whenever what it says changes, for panels and bars. With --notify, it\n"
    "sends desktop notifications before a quota runs out. --text or --notify alone draws no\n"
    "pictures, which are drawn too when --family, --scheme, --output, --scale, --svg or\n"
    "--window is given. With a command, it inspects or draws the widget.\n";

// The command line, declared once: the arguments are parsed against it, and the usage is made
// from it.
platform::CommandLineDeclaration declare(std::string_view program, const OutputKinds& outputs) {
    using platform::OptionDeclaration;
    // The options in this list are the service's. A command's are kept in a list of its own
    // further down, which is why --family is declared twice, with "all" among its choices only
    // here. Options marked everywhere cannot be given as settings, see withSettings.
    platform::CommandLineDeclaration commandLine{
        .program = std::string(program),
        .summary =
            "keep the quota widget shown: pictures, desktop windows, lines for bars, "
            "notifications",
        .description = std::string(serviceDescription),
        .options =
            {
                {.name = "--version", .description = "print the version", .everywhere = true},
                {.name = "--help",
                 .shortName = "-h",
                 .description = "print this text",
                 .everywhere = true},
                // The service: its own options, then each output's.
                {.name = "--family",
                 .choices = familyChoices(true),
                 .description = "a size to draw, repeatable (default all)",
                 .repeatable = true},
                {.name = "--scheme",
                 .choices = schemeChoices(true),
                 .description = "an appearance to draw, repeatable (default auto, which follows\n"
                                "the desktop)",
                 .repeatable = true},
                {.name = "--contrast",
                 .choices = contrastChoices(true),
                 .description = "the contrast to draw in (default auto, which follows the\n"
                                "desktop)"},
                {.name = "--once", .description = "draw once and end"},
            },
        .footer =
            "T is an RFC 3339 date-time such as 2026-01-01T00:01:00Z. Entries print as JSON,"
            " moments\nin UTC with milliseconds. N is from 1/" +
            std::to_string(smallestSide()) + " (one pixel across the smallest widget) to " +
            std::to_string(static_cast<int>(maximumScale)) +
            ".\n\nThe service reads its options from $XDG_CONFIG_HOME/" + std::string(program) +
            "/config too, one\n\"name = value\" a line, named as above without the dashes "
            "(\"notify = true\"); the command\nline comes first. A running service takes on "
            "the file when it changes.",
    };
    // Each output adds its own options, the pictures' first, so a new kind of output brings its
    // part of the command line along without a change here.
    outputs.pictures->declare(commandLine);
    for (const auto& kind : outputs.others) kind->declare(commandLine);

    for (const CommandDeclaration& declared : commands) {
        platform::CommandDeclaration command{.name = std::string(declared.name),
                                             .description = std::string(declared.description)};
        if (declared.placement) {
            command.options.push_back({.name = "--family",
                                       .choices = familyChoices(false),
                                       .description = "the size (needed)"});
            command.options.push_back({.name = "--scheme",
                                       .choices = schemeChoices(false),
                                       .description = "the appearance (needed)"});
            command.options.push_back({.name = "--contrast",
                                       .choices = contrastChoices(false),
                                       .description = "the contrast (default normal)"});
        }
        if (declared.now) {
            command.options.push_back({.name = "--now",
                                       .valueName = "T",
                                       .description = "the moment (default the real one)"});
        }
        if (declared.picture) {
            command.options.push_back(
                {.name = "--scale",
                 .valueName = "N",
                 .description = "pixels per point of a PNG picture (default 2)"});
            command.options.push_back({.name = "--output",
                                       .valueName = "FILE.png|FILE.svg",
                                       .path = platform::ValuePath::file,
                                       .description = "the picture (needed)"});
        }
        commandLine.commands.push_back(std::move(command));
    }
    return commandLine;
}

// The service's options, read from what was given. The pictures are the service's own output:
// drawn when one of their options or a size or appearance is given, beside any output that
// draws the sizes and appearances too, and when no other output is asked for.
std::expected<ServiceOptions, std::string> readServiceOptions(const platform::GivenOptions& given,
                                                              const OutputKinds& outputs) {
    ServiceOptions options;
    for (const std::string& value : given.all("--family")) {
        if (value == "all") {
            // "all" stands in for the sizes named before it: "small" and then "all" gives each
            // size of the table once.
            options.families.clear();
            for (const auto& row : platform::widgetFamilyNames) {
                options.families.push_back(row.family);
            }
            continue;
        }
        const auto family = platform::widgetFamilyNamed(value);
        // A value from the settings file comes here without having passed through the command
        // line's parser, so the check is needed whatever the parser makes of the declared choices.
        if (!family) {
            return std::unexpected("--family is " + alternatives(familyChoices(true)));
        }
        options.families.push_back(*family);
    }
    const std::vector<std::string> schemes = given.all("--scheme");
    // The default appearances are dropped once, before the loop, so that several given ones add
    // up.
    if (!schemes.empty()) options.appearances.clear();
    for (const std::string& value : schemes) {
        const auto appearance = appearanceNamed(value);
        if (!appearance) {
            return std::unexpected("--scheme is " + alternatives(schemeChoices(true)));
        }
        options.appearances.push_back(*appearance);
    }
    // How the pictures are drawn, not whether: a contrast in the settings file asks a service
    // that writes lines for a bar for no pictures.
    if (const auto value = given.last("--contrast")) {
        const auto contrast = contrastNamed(*value);
        if (!contrast) {
            return std::unexpected("--contrast is " + alternatives(contrastChoices(true)));
        }
        options.contrast = *contrast;
    }
    options.once = given.count("--once") > 0;

    // An output's read gives whether the output was asked for, or what is wrong with its options;
    // one faulty option is enough to refuse the whole line.
    const auto pictures = outputs.pictures->read(given);
    if (!pictures) return std::unexpected(pictures.error());
    bool drawsPlacements = given.count("--family") > 0 || !schemes.empty() || *pictures;
    std::vector<std::shared_ptr<const OutputKind>> others;
    for (const auto& kind : outputs.others) {
        const auto asked = kind->read(given);
        if (!asked) return std::unexpected(asked.error());
        if (!*asked) continue;
        drawsPlacements = drawsPlacements || kind->drawsPlacements();
        others.push_back(kind);
    }
    // The pictures come first in the list. With nothing given, others is empty and they are the
    // only output; lines for a bar asked for with --text leave them out; --text together with
    // "--scheme dark" gives both. The list is therefore never empty.
    if (drawsPlacements || others.empty()) options.outputs.push_back(outputs.pictures);
    options.outputs.insert(options.outputs.end(), others.begin(), others.end());
    return options;
}

// A command's options, read from what was given into `invocation`.
std::expected<void, std::string> readCommandOptions(const CommandDeclaration& declared,
                                                    const platform::GivenOptions& given,
                                                    Invocation& invocation) {
    if (const auto now = given.last("--now")) {
        invocation.now = readMoment(*now);
        if (!invocation.now) {
            return std::unexpected("--now \"" + *now +
                                   "\" is no RFC 3339 date-time, such as 2026-01-01T00:01:00Z");
        }
    }
    // A command without a placement is done here, and its Invocation keeps the defaults for size,
    // appearance and picture.
    if (!declared.placement) return {};
    const auto familyName = given.last("--family");
    const auto schemeName = given.last("--scheme");
    if (!familyName || !schemeName) {
        return std::unexpected(std::string(declared.name) + " needs --family and --scheme");
    }
    const auto family = platform::widgetFamilyNamed(*familyName);
    if (!family) return std::unexpected("--family is " + alternatives(familyChoices(false)));
    invocation.family = *family;
    const auto appearance = appearanceNamed(*schemeName);
    // "auto" is a name the table knows, so it has to be refused separately: a command draws in one
    // fixed appearance and does not ask the desktop.
    if (!appearance || *appearance == Appearance::automatic) {
        return std::unexpected("--scheme is " + alternatives(schemeChoices(false)));
    }
    // The desktop's preference is passed as none, which is enough because automatic was ruled out
    // above.
    invocation.scheme = schemeOf(*appearance, std::nullopt);
    if (const auto contrastName = given.last("--contrast")) {
        const auto contrast = contrastNamed(*contrastName);
        if (!contrast || *contrast == Contrast::automatic) {
            return std::unexpected("--contrast is " + alternatives(contrastChoices(false)));
        }
        invocation.contrast = contrastOf(*contrast, std::nullopt);
    }
    if (!declared.picture) return {};
    if (const auto text = given.last("--scale")) {
        const auto scale = readScale(*text);
        if (!scale) return std::unexpected(scale.error());
        invocation.scale = *scale;
    }
    const auto output = given.last("--output");
    if (!output) return std::unexpected(std::string(declared.name) + " needs --output");
    invocation.output = std::filesystem::path(*output);
    // The comparison is exact, so "widget.PNG" is refused, and so is an empty value, which has no
    // extension.
    const auto extension = invocation.output.extension();
    if (extension != ".png" && extension != ".svg") {
        return std::unexpected("--output names a .png or .svg file");
    }
    return {};
}

// The service's options from the settings file and the command line together, and the line of
// the file that gave each option it gave.
struct GivenWithSettings {
    platform::GivenOptions options;
    // Not owned: it points at the settings passed to withSettings, which must outlive this. Null
    // when there are none, and then no problem is given a place.
    const SettingsSource* settings = nullptr;
    // Keyed by the option's name with its dashes. Options given on the command line are absent, as
    // their settings are passed over. The transparent comparison lets a string_view be looked up
    // without a copy.
    std::map<std::string, std::size_t, std::less<>> lines;

    // Where a problem with the options was written, when it is the file: "FILE:LINE: " for a
    // problem that begins with an option's name the file gave, else nothing.
    [[nodiscard]] std::string where(std::string_view problem) const {
        const std::string_view name = problem.substr(0, problem.find(' '));
        const auto line = lines.find(name);
        if (!settings || line == lines.end()) return {};
        return settings->file.string() + ":" + std::to_string(line->second) + ": ";
    }
};

// The settings as options before those of the command line, which stand in for the settings
// of the same names.
std::expected<GivenWithSettings, std::string> withSettings(
    const platform::CommandLineDeclaration& declaration, const SettingsSource& settings,
    const platform::GivenOptions& commandLine) {
    GivenWithSettings given{.settings = &settings};
    for (const platform::Setting& setting : settings.settings) {
        const std::string at = settings.file.string() + ":" + std::to_string(setting.line) + ": ";
        const std::string name = "--" + setting.name;
        // Only the service's list is searched, not the commands' own. "help" and "version" are
        // marked everywhere, so as settings they are unknown.
        const auto option = std::ranges::find_if(
            declaration.options,
            [&](const platform::OptionDeclaration& o) { return o.name == name && !o.everywhere; });
        if (option == declaration.options.end()) {
            return std::unexpected(at + "unknown setting \"" + setting.name + "\"");
        }
        // One use on the command line sets aside every setting of that name: with "family = small"
        // in the file, "--family medium" gives medium alone. The name has been checked by now, so
        // an unknown setting is an error either way, but the value of a flag set aside is not
        // looked at.
        if (commandLine.count(name) > 0) continue;
        if (option->isFlag()) {
            if (setting.value != "true" && setting.value != "false") {
                return std::unexpected(at + setting.name + " is true or false");
            }
            // Flags are read by their presence, as --once is by its count, so true becomes an
            // option with an empty value and false must add nothing at all.
            if (setting.value == "true") given.options.values.emplace_back(name, "");
        } else {
            given.options.values.emplace_back(name, setting.value);
        }
        given.lines.insert_or_assign(name, setting.line);
    }
    // The given options follow the settings in their own order, which matters to "all" among the
    // sizes and wherever the last value counts.
    given.options.values.insert(given.options.values.end(), commandLine.values.begin(),
                                commandLine.values.end());
    return given;
}

}  // namespace

std::expected<std::optional<SettingsSource>, std::string> loadSettings(
    const platform::FileManager& fileManager, const std::filesystem::path& file) {
    // A file that does not exist is no problem and gives none. symlink_status looks at the link
    // itself, so a link whose target is gone counts as present and goes on to be read, where the
    // failure is reported.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file))) return std::nullopt;
    const auto bytes = fileManager.contentsOfFile(file, largestSettingsFile);
    if (!bytes) return std::unexpected(platform::describe(bytes.error()));
    auto settings = platform::parseSettings(*bytes);
    if (!settings) {
        return std::unexpected(file.string() + ":" + std::to_string(settings.error().line) + ": " +
                               settings.error().reason);
    }
    return SettingsSource{.file = file, .settings = std::move(*settings)};
}

std::expected<Invocation, std::string> parseCommandLine(int argc, const char* const* argv,
                                                        const SettingsSource* settings) {
    // With no arguments there is no argv[0] to take a name from. The directory is dropped, so
    // "/usr/bin/widget" appears as "widget" in the usage.
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "widget";
    const OutputKinds outputs = outputKinds();
    // A negative count would become a huge size when cast, so it is raised to 0 first.
    const auto arguments = std::span(argv, static_cast<std::size_t>(std::max(argc, 0)));
    const platform::CommandLineDeclaration declaration = declare(program, outputs);
    // Passes over the program's name. An empty span has no element to skip, and subspan(1) on it
    // would be undefined.
    const auto parsed =
        platform::parseCommandLine(declaration, arguments.subspan(arguments.empty() ? 0 : 1));
    if (!parsed) return std::unexpected(parsed.error());
    // Help and the version are answered whatever else is given, as the usage promises.
    const auto asked = [&](const char* option) {
        // The parser keeps the service's options and the command's apart, and help or version may
        // stand among either.
        return parsed->options.count(option) > 0 || parsed->commandOptions.count(option) > 0;
    };
    // Comes before the check for unknown arguments, so an unknown option beside --help does not
    // hide the help. With both given, help wins over the version.
    if (asked("--help")) return Invocation{.command = Command::help};
    if (asked("--version")) return Invocation{.command = Command::version};

    const std::string commandName = parsed->command.value_or("the service");
    if (!parsed->unknown.empty()) {
        const std::string& first = parsed->unknown.front();
        if (first.starts_with("-")) {
            return std::unexpected("unknown option \"" + first + "\" for " + commandName);
        }
        // A stray word is an unknown command where none was recognized, and one argument too many
        // after a command.
        return std::unexpected((parsed->command ? "unexpected argument \"" : "unknown command \"") +
                               first + "\"");
    }
    Invocation invocation;
    if (!parsed->command) {
        // Only the service takes the settings, so an unknown setting does not stop a command here.
        // Without settings the map of lines stays empty, and where adds nothing to a problem.
        auto given = settings ? withSettings(declaration, *settings, parsed->options)
                              : GivenWithSettings{.options = parsed->options};
        if (!given) return std::unexpected(given.error());
        auto service = readServiceOptions(given->options, outputs);
        if (!service) return std::unexpected(given->where(service.error()) + service.error());
        // Moved only now that readServiceOptions is done with them; the merged options stay with
        // the service beside what was read from them.
        service->given = std::move(given->options);
        invocation.service = std::move(*service);
        return invocation;
    }
    // The result is used without a check for a miss. This relies on the parser returning only
    // declared commands, which declare makes from this same table.
    const auto* declared = std::ranges::find(commands, commandName, &CommandDeclaration::name);
    invocation.command = declared->command;
    // The service's options name no command.
    if (!parsed->options.values.empty()) {
        // Only the first such option is named, as in "--svg goes without a command, not with
        // render".
        return std::unexpected(parsed->options.values.front().first +
                               " goes without a command, not with " + commandName);
    }
    if (auto read = readCommandOptions(*declared, parsed->commandOptions, invocation); !read) {
        return std::unexpected(read.error());
    }
    return invocation;
}

// Built anew on each call by the same declare that parseCommandLine uses, so the options shown to
// a caller are those the parser is given.
platform::CommandLineDeclaration commandLineDeclaration(std::string_view program) {
    return declare(program, outputKinds());
}

std::string usage(std::string_view program) {
    return platform::usageText(commandLineDeclaration(program));
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + ORU_VERSION + "\n";
}

}  // namespace oru::service
