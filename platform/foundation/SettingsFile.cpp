/*
 * Parses a settings text line by line into names and values, and stops at the first line that
 * breaks the grammar, returning its number and the reason in place of the settings read so far. A
 * line is trimmed before it is judged, then split at its first equals sign, and both sides are
 * trimmed again.
 */
#include "platform/foundation/SettingsFile.hpp"

#include <algorithm>

namespace oru::platform {
namespace {

// With the carriage return among the blanks, lines ending in CRLF parse like those ending in LF.
constexpr std::string_view blanks = " \t\r";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Lower-case letters, digits and dashes, beginning with a letter.
bool isName(std::string_view name) {
    return !name.empty() && name.front() >= 'a' && name.front() <= 'z' &&
           std::ranges::all_of(name, [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
           });
}

}  // namespace

std::expected<std::vector<Setting>, SettingsError> parseSettings(std::string_view text) {
    std::vector<Setting> settings;
    std::size_t number = 0;
    // The last line ends at the text's size, which puts the next start one past it and ends the
    // loop. A text that ends in a line break yields one more empty line, which is skipped.
    for (std::size_t start = 0; start <= text.size();) {
        const auto end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        start = end + 1;
        // Counted before any line is skipped, so reported numbers match the file.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        if (line.find('\0') != std::string_view::npos) {
            return std::unexpected(SettingsError{number, "a NUL byte"});
        }
        // Later equals signs belong to the value: "a = b=c" gives "b=c".
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) {
            return std::unexpected(SettingsError{number, "no \"name = value\""});
        }
        const std::string_view name = trimmed(line.substr(0, equals));
        if (!isName(name)) {
            return std::unexpected(
                SettingsError{number, "\"" + std::string(name) + "\" is no setting's name"});
        }
        std::string_view value = trimmed(line.substr(equals + 1));
        if (value.starts_with('"')) {
            // A lone quote both begins and ends the value, so the length is tested too. Quotes
            // further inside are kept as they stand, without escapes.
            if (value.size() < 2 || !value.ends_with('"')) {
                return std::unexpected(SettingsError{number, "a quoted value without its end"});
            }
            value = value.substr(1, value.size() - 2);
        }
        settings.push_back(Setting{std::string(name), std::string(value), number});
    }
    return settings;
}

}  // namespace oru::platform
