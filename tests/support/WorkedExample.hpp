#pragma once

// The example snapshot document that the README shows, and the moments its examples use.

#include <string>

namespace oru::testing {

inline const std::string workedExample = R"({
  "updatedAt": 1767225600000,
  "pinnedId": "studio/beta",
  "reports": [
    {
      "id": "studio/alpha",
      "hostName": "studio",
      "providerName": "Alpha",
      "plan": "Pro",
      "status": "available",
      "fetchedAt": "2026-01-01T00:00:00Z",
      "windows": [
        { "id": "5h", "label": "5 hours", "usedPct": 40, "resetsAt": "2026-01-01T03:00:00.000Z" },
        { "id": "week", "label": "Week", "usedPct": 30, "remainingPct": 72.5, "resetsAt": "2026-01-05T00:00:00+08:00" }
      ],
      "balances": [],
      "observedAt": 1767225540000
    },
    {
      "id": "studio/beta",
      "hostName": "studio",
      "providerName": "Beta",
      "status": "available",
      "windows": [],
      "balances": [ { "id": "credit", "label": "Credit", "remaining": 12.5, "unit": "usd" } ]
    },
    {
      "id": "laptop/alpha",
      "hostName": "laptop",
      "providerName": "Alpha",
      "plan": null,
      "status": "error",
      "windows": [],
      "balances": [],
      "note": "ignored"
    }
  ],
  "hostCount": 2,
  "locale": "en"
})";

// 2026-01-01T00:00:00Z, when the example snapshot was published, in seconds since 1970.
inline constexpr double newYear2026 = 1767225600;

}  // namespace oru::testing
