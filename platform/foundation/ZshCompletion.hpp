#pragma once

// A program's completion for zsh's completion system, made from its command-line declaration
// (OptionParser.hpp) as its usage text is, so that it offers every option the program takes,
// described as --help describes it: the program's options and its commands until a command is
// given, then the command's options; the choices of an option's value, directories or files for
// a value that names one, and for any other value only what it is ("T", "N").
//
// The script is the body of the completion function `_PROGRAM`, which compinit finds on fpath
// by its first line, "#compdef PROGRAM".

#include "platform/foundation/OptionParser.hpp"

#include <string>

namespace oru::platform {

std::string zshCompletion(const CommandLineDeclaration& declaration);

}  // namespace oru::platform
