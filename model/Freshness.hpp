#pragma once

// How long published data count as current.

#include "platform/foundation/Date.hpp"

namespace oru {

// Data this old or older count as stale.
inline constexpr double freshnessSpanSeconds = 300;

// The moment from which data published or observed at `milliseconds` since 1970 count as
// stale: milliseconds / 1000 + 300 seconds, divided first. A report's expiry and the
// snapshot's own staleness moment both come from here, so that equal inputs give equal
// moments to the last bit. The empty state's message turns stale at this moment too: every
// decision about staleness compares with it, and nothing computes the age in milliseconds.
inline platform::Date staleFrom(double milliseconds) {
    return platform::Date{platform::Seconds{milliseconds / 1000}} +
           platform::Seconds{freshnessSpanSeconds};
}

}  // namespace oru
