#pragma once

// Where the user dragged the service's windows to, kept between runs: one small file in the
// user's state directory, a line "<placement> <x> <y>" for each window moved, such as
// "small-dark 1040 16".

#include "platform/foundation/Error.hpp"
#include "platform/foundation/FileManager.hpp"
#include "service/DesktopWindow.hpp"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace oru::platform {

using WindowPositions = std::map<std::string, WindowPosition, std::less<>>;

// The positions a file's text holds; lines that are not "<name> <x> <y>" are passed over.
WindowPositions parseWindowPositions(std::string_view text);
std::string formatWindowPositions(const WindowPositions& positions);

// <state home>/<program>/window-positions.
std::filesystem::path windowPositionsFile(const std::filesystem::path& stateHome,
                                          std::string_view program);

// The positions kept in `file`; none when it is missing or unreadable.
WindowPositions readWindowPositions(const std::filesystem::path& file);
// Replaces `file` with `positions` in one step, making its directory when needed.
Result<void> writeWindowPositions(const FileManager& fileManager, const std::filesystem::path& file,
                                  const WindowPositions& positions);

}  // namespace oru::platform
