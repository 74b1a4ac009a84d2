/*
 * Decides whether an output gets a wall clock timer. An empty `context.watch` is the sign of a
 * service that ends after one entry, so no timer there is a success, not a failure.
 */
#include "service/outputs/OutputKind.hpp"

#include "platform/foundation/Error.hpp"

#include <sysexits.h>

namespace oru::service {

std::expected<std::optional<platform::WallClockTimer>, OutputFailure> wallClockTimerFor(
    const OutputContext& context) {
    if (!context.watch) return std::nullopt;
    auto timer = platform::WallClockTimer::create();
    if (!timer) {
        return std::unexpected(
            OutputFailure{EX_OSERR, platform::describe(timer.error()), std::nullopt});
    }
    return std::optional(std::move(*timer));
}

}  // namespace oru::service
