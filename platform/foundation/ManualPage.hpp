#pragma once

// A program's manual page, in roff with the man(7) macros, made from its command-line
// declaration (OptionParser.hpp) as its usage text is, so that the page names every option the
// program takes and says of each what --help says: NAME, SYNOPSIS, DESCRIPTION, OPTIONS and
// COMMANDS come from the declaration, its footer closing them; then the sections written by
// hand, such as EXIT STATUS, FILES, ENVIRONMENT, EXAMPLES and SEE ALSO.
//
// The hand-written sections are plain text with a few marks, escaped for roff like the rest:
//
//     ## EXIT STATUS          a section, named in capitals
//     A paragraph runs       lines of text, up to a blank line
//     over lines.
//     65                     a term (a status, a file, a variable), and on the line after it
//     : the input was         ": " and its text, continued on lines indented by two spaces
//       refused
//         command | other     a line indented by four spaces: an example, kept as written
//     `--help`               in any text or term: in bold, as typed
//
// Text before the first heading is left out.

#include "platform/foundation/OptionParser.hpp"

#include <string>
#include <string_view>

namespace oru::platform {

// The page of `declaration`'s program in section 1, its footer naming `version`, with the
// hand-written `sections` after those the declaration makes.
std::string manualPage(const CommandLineDeclaration& declaration, std::string_view version,
                       std::string_view sections);

}  // namespace oru::platform
