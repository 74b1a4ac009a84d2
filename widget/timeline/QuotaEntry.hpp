#pragma once

#include "model/QuotaSnapshot.hpp"
#include "platform/foundation/Date.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace oru {

// One timeline entry: the moment from which it is shown, and the snapshot to show then.
// Everything that depends on time is evaluated at `date`, never at the wall clock.
//
// The snapshot is held immutable and shared: every entry of one timeline carries the same
// loaded snapshot, so copying an entry, or making one more, costs the same however large the
// snapshot is. Entries compare by date and by the snapshot's value.
struct QuotaEntry {
    platform::Date date;

    // An entry owning `snapshot`.
    QuotaEntry(platform::Date moment, QuotaSnapshot snapshot)
        : date(moment), snapshot_(std::make_shared<const QuotaSnapshot>(std::move(snapshot))) {}

    // An entry sharing `snapshot` with whoever else holds it; none stands for the empty one.
    QuotaEntry(platform::Date moment, std::shared_ptr<const QuotaSnapshot> snapshot)
        : date(moment),
          snapshot_(snapshot ? std::move(snapshot)
                             : std::make_shared<const QuotaSnapshot>(QuotaSnapshot::empty())) {}

    [[nodiscard]] const QuotaSnapshot& snapshot() const { return *snapshot_; }

    friend bool operator==(const QuotaEntry& a, const QuotaEntry& b) {
        return a.date == b.date && (a.snapshot_ == b.snapshot_ || *a.snapshot_ == *b.snapshot_);
    }

private:
    std::shared_ptr<const QuotaSnapshot> snapshot_;  // never null
};

// What inspection prints about an entry besides its date: the ids of the reports it shows.
std::vector<std::pair<std::string, std::vector<std::string>>> inspectionFacts(
    const QuotaEntry& entry);

}  // namespace oru
