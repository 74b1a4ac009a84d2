#pragma once

// Choosing among a bundle's localizations for the user's preferred languages.

#include <string>
#include <vector>

namespace oru::platform {

// Of the available localizations, those that best serve the preferences, best first, matched
// with ICU's locale matcher: a regional variant chooses its language ("fr-CA" chooses "fr"),
// and scripts are respected ("zh-Hant" does not choose "zh-Hans"). When nothing matches: "en"
// if available, else the first available one. Empty only when nothing is available.
std::vector<std::string> preferredLocalizations(const std::vector<std::string>& available,
                                                const std::vector<std::string>& preferences);

}  // namespace oru::platform
