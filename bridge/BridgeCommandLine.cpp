/*
 * Keeps the option texts as plain data, apart from the scan that picks the run's mode, so an
 * option added to the declaration has no effect until the scan tests for it too.
 */
#include "bridge/BridgeCommandLine.hpp"

#include <string>

namespace oru {

platform::CommandLineDeclaration bridgeCommandLine() {
    return {
        .program = std::string(bridgeProgram),
        .summary = "check a quota snapshot and publish it to the widget",
        .operands = "< SNAPSHOT.json",
        .description =
            "Checks the quota snapshot document on standard input and publishes it to the "
            "widget: it\nis stored in the widget's app group container and the widget is asked "
            "to reload. Prints\nnothing on success; a refused document exits with 65, one that "
            "could not be stored with\n74. Other arguments are ignored.\n",
        .options =
            {
                {.name = "--help", .description = "print this text"},
                {.name = "--version", .description = "print the version"},
            },
    };
}

BridgeRequest bridgeRequest(std::span<const char* const> arguments) {
    for (const std::string_view argument : arguments) {
        // Whole arguments are compared, case included: "x --version --help" gives version, while
        // "--help=1" matches nothing and publishes.
        if (argument == "--help") return BridgeRequest::help;
        if (argument == "--version") return BridgeRequest::version;
    }
    return BridgeRequest::publish;
}

}  // namespace oru
