#include "service/CommandLine.hpp"

#include "platform/foundation/ISO8601DateFormatter.hpp"
#include "service/outputs/OptionChoices.hpp"
#include "service/outputs/OutputKinds.hpp"
#include "service/outputs/PictureOutput.hpp"

#include <CLI/CLI.hpp>

#include <algorithm>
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
    bool placement = false;  // --family and --scheme, one each
    bool picture = false;    // --scale and --output FILE
};

constexpr CommandDeclaration commands[] = {
    {Command::help, "help", "print this text"},
    {Command::gallery, "gallery", "print what a widget gallery shows"},
    {Command::placeholder, "placeholder", "print the placeholder entry", true},
    {Command::snapshot, "snapshot", "print the current entry", true},
    {Command::timeline, "timeline", "print the timeline", true},
    {Command::render, "render", "draw the current entry", true, true, true},
    {Command::describe, "describe", "print the current entry's laid-out view tree", true, true},
};

// The options' values as given, before they are read. The outputs keep their own.
struct GivenOptions {
    std::vector<std::string> families;  // the service's, repeatable
    std::vector<std::string> schemes;
    bool once = false;
    std::string family;  // a command's, once
    std::string scheme;
    std::string now;
    std::string scale;
    std::string output;
    OutputKinds outputs = outputKinds();
};

// --family's values: the sizes' short names, and for the service "all".
std::string familyChoices(bool service, Spelling spelling) {
    std::vector<std::string_view> names;
    for (const auto& row : platform::widgetFamilyNames) names.push_back(row.shortName);
    if (service) names.push_back("all");
    return alternatives(names, spelling);
}

// --scheme's values: the appearances' names; a command draws in a fixed one.
std::string schemeChoices(bool service, Spelling spelling) {
    std::vector<std::string_view> names;
    for (const auto& row : appearanceNames) {
        if (service || row.value != Appearance::automatic) names.push_back(row.name);
    }
    return alternatives(names, spelling);
}

// The command line, declared once: the parser reads it into `given`, and its help is the usage.
void declare(CLI::App& app, GivenOptions& given) {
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
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.require_subcommand(0, 1);
    // What is left over is refused after parsing, in this program's words.
    app.allow_extras();
    app.set_version_flag("--version", std::string(), "print the version");
    app.set_help_flag("-h,--help", "print this text");

    // The service: the options without a command, its own and then each output's.
    app.add_option("--family", given.families, "a size to draw, repeatable (default all)")
        ->type_name(familyChoices(true, Spelling::usage))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--scheme", given.schemes,
                   "an appearance to draw, repeatable (default auto, which follows\n"
                   "the desktop)")
        ->type_name(schemeChoices(true, Spelling::usage))
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--once", given.once, "draw once and end");
    given.outputs.pictures->declare(app);
    for (const auto& kind : given.outputs.others) kind->declare(app);

    for (const CommandDeclaration& declared : commands) {
        CLI::App* command =
            app.add_subcommand(std::string(declared.name), std::string(declared.description))
                ->group("Commands");
        if (declared.placement) {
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
    app.footer(
        "T is an RFC 3339 date-time such as 2026-01-01T00:01:00Z. Entries print as JSON, moments\n"
        "in UTC with milliseconds. N is from 1/" +
        std::to_string(smallestSide()) + " (one pixel across the smallest widget) to " +
        std::to_string(static_cast<int>(maximumScale)) + ".\n");
}

// The service's options, read from what was given. The pictures are the service's own output:
// drawn when one of their options or a size or appearance is given, beside any output that
// draws the sizes and appearances too, and when no other output is asked for.
std::expected<ServiceOptions, std::string> readServiceOptions(GivenOptions& given,
                                                              const CLI::App& app) {
    ServiceOptions options;
    for (const std::string& value : given.families) {
        if (value == "all") {
            options.families.clear();
            for (const auto& row : platform::widgetFamilyNames) {
                options.families.push_back(row.family);
            }
            continue;
        }
        const auto family = platform::widgetFamilyNamed(value);
        if (!family) {
            return std::unexpected("--family is " + familyChoices(true, Spelling::message));
        }
        options.families.push_back(*family);
    }
    if (!given.schemes.empty()) options.appearances.clear();
    for (const std::string& value : given.schemes) {
        const auto appearance = appearanceNamed(value);
        if (!appearance) {
            return std::unexpected("--scheme is " + schemeChoices(true, Spelling::message));
        }
        options.appearances.push_back(*appearance);
    }
    options.once = given.once;

    const auto pictures = given.outputs.pictures->read(app);
    if (!pictures) return std::unexpected(pictures.error());
    bool drawsPlacements = app.count("--family") > 0 || app.count("--scheme") > 0 || *pictures;
    std::vector<std::shared_ptr<const OutputKind>> others;
    for (const auto& kind : given.outputs.others) {
        const auto asked = kind->read(app);
        if (!asked) return std::unexpected(asked.error());
        if (!*asked) continue;
        drawsPlacements = drawsPlacements || kind->drawsPlacements();
        others.push_back(kind);
    }
    if (drawsPlacements || others.empty()) options.outputs.push_back(given.outputs.pictures);
    options.outputs.insert(options.outputs.end(), others.begin(), others.end());
    return options;
}

// A command's options, read from what was given into `invocation`.
std::expected<void, std::string> readCommandOptions(const CommandDeclaration& declared,
                                                    const GivenOptions& given,
                                                    const CLI::App& command,
                                                    Invocation& invocation) {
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
    const auto family = platform::widgetFamilyNamed(given.family);
    if (!family) return std::unexpected("--family is " + familyChoices(false, Spelling::message));
    invocation.family = *family;
    const auto appearance = appearanceNamed(given.scheme);
    if (!appearance || *appearance == Appearance::automatic) {
        return std::unexpected("--scheme is " + schemeChoices(false, Spelling::message));
    }
    invocation.scheme = schemeOf(*appearance, std::nullopt);
    if (!declared.picture) return {};
    if (command.count("--scale") > 0) {
        const auto scale = readScale(given.scale);
        if (!scale) return std::unexpected(scale.error());
        invocation.scale = *scale;
    }
    if (command.count("--output") == 0) {
        return std::unexpected(std::string(declared.name) + " needs --output");
    }
    invocation.output = std::filesystem::path(given.output);
    const auto extension = invocation.output.extension();
    if (extension != ".png" && extension != ".svg") {
        return std::unexpected("--output names a .png or .svg file");
    }
    return {};
}

}  // namespace

std::expected<Invocation, std::string> parseCommandLine(int argc, const char* const* argv) {
    CLI::App app{"", argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "widget"};
    GivenOptions given;
    declare(app, given);
    try {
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
    if (const std::vector<std::string> left = app.remaining(true); !left.empty()) {
        const std::string& first = left.front();
        if (first.starts_with("-")) {
            return std::unexpected("unknown option \"" + first + "\" for " + commandName);
        }
        return std::unexpected((chosen.empty() ? "unknown command \"" : "unexpected argument \"") +
                               first + "\"");
    }
    if (chosen.empty()) {
        auto service = readServiceOptions(given, app);
        if (!service) return std::unexpected(service.error());
        invocation.service = std::move(*service);
        return invocation;
    }
    const auto* declared =
        std::ranges::find(commands, std::string_view(commandName), &CommandDeclaration::name);
    invocation.command = declared->command;
    // The service's options name no command.
    for (const CLI::Option* option : app.get_options()) {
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

std::string usage(std::string_view program) {
    CLI::App app{"", std::string(program)};
    GivenOptions given;
    declare(app, given);
    return app.help("", CLI::AppFormatMode::All);
}

std::string versionLine(std::string_view program) {
    return std::string(program) + " " + ORU_VERSION + "\n";
}

}  // namespace oru::service
