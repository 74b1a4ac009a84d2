#pragma once

// A program's completion for fish, made from its command-line declaration (OptionParser.hpp) as
// its usage text is, so that it offers every option the program takes, described as --help
// describes it: the program's options and its commands until a command is given, then the
// command's options; the choices of an option's value, directories or files for a value that
// names one, and nothing for any other value.
//
// The script defines one function, named after the program ("__oru_quota_widget_scope"), which
// says whether the words before the cursor are in a scope (a command's, or the program's), and
// the completions for the program's name under that condition.

#include "platform/foundation/OptionParser.hpp"

#include <string>

namespace oru::platform {

std::string fishCompletion(const CommandLineDeclaration& declaration);

}  // namespace oru::platform
