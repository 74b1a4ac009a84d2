#include "platform/foundation/OneLineText.hpp"

#include <cstddef>

namespace oru::platform {
namespace {

// The UTF-8 lead byte of U+0080 to U+00BF, and the continuation bytes of U+0080 to U+009F.
constexpr unsigned char latin1Lead = 0xC2;
constexpr unsigned char firstC1 = 0x80;
constexpr unsigned char lastC1 = 0x9F;

}  // namespace

std::string oneLineText(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::string_view rest = text.substr(at);
        const auto byte = static_cast<unsigned char>(rest[0]);
        // A carriage return and a line feed together are one line break.
        if (rest.starts_with("\r\n")) {
            line += ' ';
            ++at;
        } else if (byte < 0x20 || byte == 0x7F) {
            line += ' ';
        } else if (byte == latin1Lead && rest.size() > 1 &&
                   static_cast<unsigned char>(rest[1]) >= firstC1 &&
                   static_cast<unsigned char>(rest[1]) <= lastC1) {
            line += ' ';
            ++at;
        } else if (rest.starts_with("\u2028") || rest.starts_with("\u2029")) {
            line += ' ';
            at += 2;
        } else {
            line += rest[0];
        }
    }
    return line;
}

}  // namespace oru::platform
