#pragma once

#include "model/QuotaSnapshot.hpp"
#include "platform/foundation/Date.hpp"

#include <string>
#include <utility>
#include <vector>

namespace oru {

// One timeline entry: the moment from which it is shown, and the snapshot to show then.
// Everything that depends on time is evaluated at `date`, never at the wall clock.
struct QuotaEntry {
    platform::Date date;
    QuotaSnapshot snapshot;

    friend bool operator==(const QuotaEntry&, const QuotaEntry&) = default;
};

// What inspection prints about an entry besides its date: the ids of the reports it shows.
std::vector<std::pair<std::string, std::vector<std::string>>> inspectionFacts(const QuotaEntry& entry);

}  // namespace oru
