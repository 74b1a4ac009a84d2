#pragma once

// An entry said in a few words, for the panels and bars of the Linux desktop that show text
// instead of pictures. A widget that offers one gives, for each entry, a short text, the
// names of the states the entry is in (for a bar's styling), the share it shows as a whole
// percentage when it shows one, and the name of its main state. The service adds the long
// form (everything the medium widget shows) from the laid-out view itself.

#include <optional>
#include <string>
#include <vector>

namespace oru::platform {

struct WidgetSummary {
    std::string text;                  // short: a bar shows it in its own line
    std::vector<std::string> classes;  // the entry's states, such as "low" or "stale"
    std::optional<int> percentage;     // from 0 to 100, when the entry shows a share
    std::string alt;                   // the main state's name

    friend bool operator==(const WidgetSummary&, const WidgetSummary&) = default;
};

}  // namespace oru::platform
