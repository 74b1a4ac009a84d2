#pragma once

// Parts of a program that it loads only when it needs them (dlopen), so that a process that
// never needs them never maps their libraries: the desktop windows (GTK), the drawing (Pango,
// Cairo, the fonts). A module exports one function of no arguments, under a known name, that
// returns a pointer to its entry: a table of what it offers, with the version of the interface
// it was built for. A module is loaded for the rest of the process's life: toolkits register
// types and handlers that outlive any use of them.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace oru::platform {

// Where the module `fileName` of the program at `executable` is looked for: beside the
// executable (a build tree), else in "../lib/<program name>/" from its directory (an installed
// tree).
std::vector<std::filesystem::path> moduleLocations(const std::filesystem::path& executable,
                                                   std::string_view fileName);

// Loads the first module found at `locations` and returns what its entry function `symbol`
// returns; fails, saying why in a sentence, when none is there, it cannot be loaded, or it
// exports no such function or the function returns nothing.
std::expected<const void*, std::string> loadModuleEntry(
    const std::vector<std::filesystem::path>& locations, const char* symbol);

}  // namespace oru::platform
