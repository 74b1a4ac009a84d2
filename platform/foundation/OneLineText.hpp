#pragma once

// A text made to stay on one line wherever it is shown: in a text view limited to one line, in
// a bar's short text, in a line written for a bar to read. Every line break and every other
// control character becomes one space:
//   line breaks   line feed, vertical tab, form feed, carriage return, carriage return and
//                 line feed together, next line (U+0085), line and paragraph separators
//                 (U+2028, U+2029)
//   controls      the rest of U+0000 to U+001F (a tab among them), U+007F, U+0080 to U+009F
// Everything else stays as it is, bytes that are not UTF-8 included.

#include <string>
#include <string_view>

namespace oru::platform {

[[nodiscard]] std::string oneLineText(std::string_view text);

}  // namespace oru::platform
