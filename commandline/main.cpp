// oru-command-line-files: writes a manual page or a shell completion of one of the programs,
// made from the program's command-line declaration, the one its arguments are parsed against
// and its usage text is made from. Run at build time; not installed.
//
// usage: oru-command-line-files man|bash|zsh|fish PROGRAM OUTPUT [SECTIONS]
//
// SECTIONS is the file of a manual page's hand-written sections (see ManualPage.hpp).

#include "bridge/BridgeCommandLine.hpp"
#include "platform/foundation/BashCompletion.hpp"
#include "platform/foundation/FishCompletion.hpp"
#include "platform/foundation/ManualPage.hpp"
#include "platform/foundation/ZshCompletion.hpp"
#include "service/CommandLine.hpp"

#include <sysexits.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view tool = "oru-command-line-files";

std::optional<oru::platform::CommandLineDeclaration> declarationOf(std::string_view program) {
    if (program == oru::bridgeProgram) return oru::bridgeCommandLine();
    if (program == "oru-quota-widget") return oru::service::commandLineDeclaration(program);
    return std::nullopt;
}

std::optional<std::string> contentsOf(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

int fail(const std::string& problem) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(tool.size()), tool.data(), problem.c_str());
    return EX_USAGE;
}

}  // namespace

int main(int argc, char** argv) {
    const std::span<char*> arguments(argv, static_cast<std::size_t>(argc));
    if (arguments.size() < 4 || arguments.size() > 5) {
        return fail("usage: " + std::string(tool) + " man|bash|zsh|fish PROGRAM OUTPUT [SECTIONS]");
    }
    const std::string_view kind = arguments[1];
    const auto declaration = declarationOf(arguments[2]);
    if (!declaration) return fail("no program " + std::string(arguments[2]));

    std::string text;
    if (kind == "man") {
        if (arguments.size() != 5) return fail("a manual page needs its hand-written sections");
        const auto sections = contentsOf(arguments[4]);
        if (!sections) return fail("cannot read " + std::string(arguments[4]));
        text = oru::platform::manualPage(*declaration, ORU_VERSION, *sections);
    } else if (kind == "bash") {
        text = oru::platform::bashCompletion(*declaration);
    } else if (kind == "zsh") {
        text = oru::platform::zshCompletion(*declaration);
    } else if (kind == "fish") {
        text = oru::platform::fishCompletion(*declaration);
    } else {
        return fail("no kind " + std::string(kind) + ": man, bash, zsh or fish");
    }

    std::ofstream output(arguments[3], std::ios::binary | std::ios::trunc);
    output << text;
    output.close();
    if (!output) return fail("cannot write " + std::string(arguments[3]));
    return 0;
}
