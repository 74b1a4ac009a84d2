#include "platform/foundation/Clock.hpp"

#include <chrono>

namespace oru::platform {

Date SystemClock::now() const {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return Date{std::chrono::duration<double>(sinceEpoch).count()};
}

}  // namespace oru::platform
