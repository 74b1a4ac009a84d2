#pragma once

// A one-line text too wide for its width is shortened where it may be: one part of it (a
// label put into a sentence, or the whole text when no part is named) loses its end to an
// ellipsis, so that the words, figures and parentheses around the part stay whole. The
// ellipsis follows the part's last kept character, with no space between, and closes the
// isolates the kept characters open, so that it stands inside the part's own isolate, at the
// end of the part as it is read, in whatever direction the line runs.

#include "platform/foundation/TextRange.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace oru::platform::views {

// The text with the first `clusters` grapheme clusters of the part kept, its trailing spaces
// left out, and an ellipsis after them.
[[nodiscard]] std::string shortenedText(std::string_view text, TextRange part,
                                        std::size_t clusters);

// The longest shortening of `text` whose width, as `widthOf` measures one line of it, is at
// most `width`; none when even the ellipsis alone does not fit, and the text itself when it
// fits whole. At most the part's first 1024 clusters are kept, more than any line shows.
[[nodiscard]] std::optional<std::string> shortenedToFit(
    std::string_view text, TextRange part, double width,
    const std::function<double(std::string_view)>& widthOf);

}  // namespace oru::platform::views
