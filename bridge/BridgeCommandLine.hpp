#pragma once

// The bridge's command line, declared once (platform/foundation/OptionParser.hpp): its usage
// text, its manual page and its shell completions are made from it. The bridge reads the
// snapshot on standard input; of its arguments it takes only --help and --version, and ignores
// every other.

#include "platform/foundation/OptionParser.hpp"

#include <span>
#include <string_view>

namespace oru {

inline constexpr std::string_view bridgeProgram = "oru-widget-bridge";

enum class BridgeRequest { publish, help, version };

platform::CommandLineDeclaration bridgeCommandLine();

// What the arguments (without the program's name) ask for: the first --help or --version
// wherever it stands, else publishing the input, whatever else they say. Builds no declaration,
// so that a publish pays nothing for it.
BridgeRequest bridgeRequest(std::span<const char* const> arguments);

}  // namespace oru
