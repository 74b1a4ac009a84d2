/*
 * Turns remembered window places into text and back, one line per window in the form "name x y",
 * and loads and saves that text under the program's folder in a state directory. Reading is
 * lenient: a file whose contents cannot be had gives no positions, and a malformed line is skipped
 * without losing the others. Writing replaces the whole file, so a caller passes the complete map,
 * not only the window that moved.
 */
#include "service/outputs/WindowPositions.hpp"

#include "platform/foundation/DefaultFileManager.hpp"

#include <charconv>
#include <sstream>

namespace oru::service {
namespace {

// The file is a few lines; anything larger is not ours.
constexpr std::size_t maximumFileSize = 64 * 1024;

// The whole text must be one integer that fits an int: "12" and "-5" are read, while "12px", "+5"
// and "99999999999" give nothing.
std::optional<int> readInteger(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

WindowPositions parseWindowPositions(std::string_view text) {
    WindowPositions positions;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        std::string x;
        std::string y;
        std::string extra;
        if (!(fields >> name >> x >> y) || (fields >> extra)) continue;
        const auto readX = readInteger(x);
        const auto readY = readInteger(y);
        // A name that comes twice keeps its last valid line.
        if (readX && readY) positions[name] = WindowPosition{*readX, *readY};
    }
    return positions;
}

// Names must hold no white space, since parsing splits the line at it.
std::string formatWindowPositions(const WindowPositions& positions) {
    std::string text;
    for (const auto& [name, position] : positions) {
        text += name + " " + std::to_string(position.x) + " " + std::to_string(position.y) + "\n";
    }
    return text;
}

std::filesystem::path windowPositionsFile(const std::filesystem::path& stateHome,
                                          std::string_view program) {
    return stateHome / program / "window-positions";
}

WindowPositions readWindowPositions(const std::filesystem::path& file) {
    const auto text = platform::contentsOfRegularFile(file, maximumFileSize);
    return text ? parseWindowPositions(*text) : WindowPositions{};
}

Result<void> writeWindowPositions(const FileManager& fileManager, const std::filesystem::path& file,
                                  const WindowPositions& positions) {
    if (auto created = fileManager.createDirectory(file.parent_path(), true); !created) {
        return created;
    }
    return fileManager.writeAtomically(formatWindowPositions(positions), file);
}

}  // namespace oru::service
