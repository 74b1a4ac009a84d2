#pragma once

// A value set inside a text as a unit of its own for the bidirectional algorithm: between
// FIRST STRONG ISOLATE (U+2068) and POP DIRECTIONAL ISOLATE (U+2069). The value takes its
// direction from its own first strong letter, and nothing in it reaches the text around it:
// the closing U+2069 ends every embedding and override the value opens (U+202A to U+202E).
//
// A value's own isolates are kept balanced so that the closing U+2069 is ours: a U+2069 in the
// value without an isolate of the value's to close is left out, and isolates the value leaves
// open (U+2066 to U+2068) are closed at its end. Everything else stays as it is.

#include <string>
#include <string_view>

namespace oru::platform {

[[nodiscard]] std::string isolatedText(std::string_view value);

// The text with its own isolates balanced, as `isolatedText` puts it between the marks: a
// U+2069 without an isolate of the text's to close left out, and those it leaves open closed
// at its end.
[[nodiscard]] std::string withIsolatesClosed(std::string_view text);

// The text with every isolate control (U+2066 to U+2069) left out, for a reader that lays text
// out without the bidirectional algorithm and draws them as nothing at best.
[[nodiscard]] std::string withoutIsolates(std::string_view text);

}  // namespace oru::platform
