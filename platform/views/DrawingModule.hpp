#pragma once

// The drawing (Drawing.hpp) as the programs load it: from a module of its own, oru-drawing.so,
// which holds the fonts' handling, Pango and Cairo (see LoadableModule.hpp), so that a process
// maps them only once it draws.

#include "platform/views/Drawing.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

namespace oru::platform::views {

// What the module exports, under the name `drawingModuleSymbol`, as a function of no
// arguments returning a pointer to this (as `const void*`). Both sides are built together; the
// version guards against a module left over from another build.
inline constexpr int drawingInterfaceVersion = 1;
inline constexpr const char* drawingModuleSymbol = "oru_drawing_module";
struct DrawingModuleEntry {
    int interfaceVersion = 0;
    // The drawing with the system's faces; fails only when no face can draw at all.
    Result<std::unique_ptr<Drawing>> (*load)() = nullptr;
};

inline constexpr std::string_view drawingModuleName = "oru-drawing.so";

inline constexpr std::string_view drawingErrorDomain = "OruDrawingErrorDomain";
enum class DrawingError : long {
    noModule = 1,  // the module could not be loaded, or is of another version
};

// Loads the first drawing module found at `locations` (see `moduleLocations`), and the drawing
// from it.
Result<std::unique_ptr<Drawing>> loadDrawing(const std::vector<std::filesystem::path>& locations);

}  // namespace oru::platform::views
