#pragma once

// A program's completion for bash, made from its command-line declaration (OptionParser.hpp) as
// its usage text is, so that it offers every option the program takes: the program's options
// and its commands until a command is given, then the command's options; the choices of an
// option's value ("--family small|medium"), directories or files for a value that names one,
// and nothing for any other value. A value may follow its option or an "=" (which bash takes
// for a word of its own, or, without "=" among its word breaks, as part of the word).
//
// The script defines one function, named after the program ("_oru_quota_widget"), which reads
// COMP_WORDS and COMP_CWORD and sets COMPREPLY, and registers it for the program's name. It
// needs nothing but bash 4.

#include "platform/foundation/OptionParser.hpp"

#include <string>

namespace oru::platform {

std::string bashCompletion(const CommandLineDeclaration& declaration);

}  // namespace oru::platform
