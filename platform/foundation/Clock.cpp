/*
 * Reads the system clock and converts its ticks to Date's double seconds.
 */
#include "platform/foundation/Clock.hpp"

#include <chrono>

namespace oru::platform {

Date SystemClock::now() const {
    return Date{std::chrono::system_clock::now()};
}

}  // namespace oru::platform
