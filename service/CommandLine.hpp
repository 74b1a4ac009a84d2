#pragma once

// The widget program's command line, declared once (platform/foundation/OptionParser.hpp): the
// arguments are parsed against it, and its usage text, manual page and shell completions are
// made from the same declaration. Without a command, the widget service with its
// options, among them each output's own (see `OutputKinds`); with one, an inspection command
// (see `Inspection`).

#include "platform/foundation/Date.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/OptionParser.hpp"
#include "platform/foundation/SettingsFile.hpp"
#include "platform/views/Color.hpp"
#include "platform/widgetkit/Timeline.hpp"
#include "service/ServiceOptions.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oru::service {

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
    std::optional<platform::Date> now;  // from --now; none: the real moment
    // render and describe:
    WidgetFamily family = WidgetFamily::systemSmall;
    platform::views::ColorScheme scheme = platform::views::ColorScheme::light;
    platform::views::ColorSchemeContrast contrast = platform::views::ColorSchemeContrast::standard;
    double scale = 2;              // render: pixels per point of a PNG
    std::filesystem::path output;  // render: ".png" or ".svg"
    ServiceOptions service;        // the service's own options
};

// The user's settings file as read: where it is, and its settings.
struct SettingsSource {
    std::filesystem::path file;
    std::vector<platform::Setting> settings;
};

// A settings file larger than this is refused.
inline constexpr std::size_t largestSettingsFile = 64 * 1024;

// The settings in `file`; none when there is no file; why not, in a sentence that names the
// file (and the line), when it cannot be read or holds something else than settings.
std::expected<std::optional<SettingsSource>, std::string> loadSettings(
    const platform::FileManager& fileManager, const std::filesystem::path& file);

// The invocation the arguments ask for, or why they are not one. The service takes its options
// from `settings` too, when given: each setting is the option of its name, and an option on the
// command line stands in for the settings of its name. A problem with a setting names the
// file's line.
std::expected<Invocation, std::string> parseCommandLine(int argc, const char* const* argv,
                                                        const SettingsSource* settings = nullptr);
// The command line as declared, which the arguments are parsed against and which the usage
// text, the manual page and the shell completions are made from.
platform::CommandLineDeclaration commandLineDeclaration(std::string_view program);
// The usage text, made from the same declaration of the command line as the parser.
std::string usage(std::string_view program);
// "program version" and a line break.
std::string versionLine(std::string_view program);

}  // namespace oru::service
