#include "model/QuotaSnapshot.hpp"

namespace oru {

QuotaSnapshot QuotaSnapshot::empty() {
    // A function-local constant is initialised exactly once, even when several threads ask
    // for it first at the same moment; each caller gets a copy.
    static const QuotaSnapshot value{
        .updatedAt = 0,
        .pinnedId = std::nullopt,
        .reports = {},
        .hostCount = 0,
        .locale = std::nullopt,
        .pinNotice = std::nullopt,
    };
    return value;
}

}  // namespace oru
