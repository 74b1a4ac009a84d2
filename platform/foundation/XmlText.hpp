#pragma once

// Text put into XML or into markup that is read as XML (SVG, fontconfig's configuration,
// Pango's markup).

#include <string>
#include <string_view>

namespace oru::platform {

// `text` with the five characters that XML gives a meaning to written as references, so that
// it reads back as the same text in an element's content or in an attribute value of either
// quote.
std::string escapedXmlText(std::string_view text);

}  // namespace oru::platform
