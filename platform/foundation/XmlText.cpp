/*
 * Replaces the special characters in a single pass over the bytes, so the ampersands it writes are
 * never escaped again; the bytes of multi-byte UTF-8 characters pass through unchanged.
 */
#include "platform/foundation/XmlText.hpp"

namespace oru::platform {

std::string escapedXmlText(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (char character : text) {
        switch (character) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '\'': escaped += "&#39;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += character; break;
        }
    }
    return escaped;
}

}  // namespace oru::platform
