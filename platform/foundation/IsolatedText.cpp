#include "platform/foundation/IsolatedText.hpp"

namespace oru::platform {
namespace {

// U+2066 to U+2069 in UTF-8: E2 81 A6 to E2 81 A9.
constexpr std::string_view openIsolate = "\u2068";
constexpr std::string_view closeIsolate = "\u2069";

// 0xA6 to 0xA8 for the isolates that open (LRI, RLI, FSI), 0xA9 for the one that closes, or 0
// when no isolate control starts at `at`.
unsigned char isolateControlAt(std::string_view text, std::size_t at) {
    if (at + 3 > text.size() || text[at] != '\xE2' || text[at + 1] != '\x81') return 0;
    const auto last = static_cast<unsigned char>(text[at + 2]);
    return last >= 0xA6 && last <= 0xA9 ? last : 0;
}

}  // namespace

std::string isolatedText(std::string_view value) {
    return std::string(openIsolate) + withIsolatesClosed(value) + std::string(closeIsolate);
}

std::string withIsolatesClosed(std::string_view text) {
    std::string balanced;
    balanced.reserve(text.size());
    std::size_t open = 0;
    for (std::size_t at = 0; at < text.size();) {
        const unsigned char control = isolateControlAt(text, at);
        if (control == 0) {
            balanced += text[at++];
            continue;
        }
        if (control != 0xA9) {
            ++open;
        } else if (open == 0) {
            at += 3;  // it would close an isolate around the text
            continue;
        } else {
            --open;
        }
        balanced += text.substr(at, 3);
        at += 3;
    }
    for (; open > 0; --open) balanced += closeIsolate;
    return balanced;
}

std::string withoutIsolates(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (isolateControlAt(text, at) != 0) {
            at += 3;
        } else {
            kept += text[at++];
        }
    }
    return kept;
}

}  // namespace oru::platform
