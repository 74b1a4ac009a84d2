#pragma once

// Words of the shell scripts that the completions are: a text quoted for a POSIX shell, and a
// program's name made fit for a shell function's.

#include <string>
#include <string_view>

namespace oru::platform {

// `text` in single quotes, for bash or zsh to take as it is: each quote inside closes the
// quoted text, stands escaped, and opens it again ("it's" gives 'it'\''s').
std::string singleQuoted(std::string_view text);

// `program` with each character that a shell function's name may not hold as "_": letters,
// digits and "_" stay ("oru-quota-widget" gives "oru_quota_widget").
std::string functionNamePart(std::string_view program);

}  // namespace oru::platform
