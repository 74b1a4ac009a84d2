/*
 * Answers text measurements from a store filled during the pass, and asks the measurer only for
 * requests not yet seen or too long to keep.
 */
#include "platform/views/PassMeasurements.hpp"

#include <functional>
#include <string>

namespace oru::platform::views::detail {

MeasuredText PassMeasurements::measure(TextLayoutRequest request) {
    if (request.text.size() > longestKept) return measurer_.measure(request);
    const std::size_t key = hashOf(request);
    // The key is only a hash, so different requests may share it; the full comparison below
    // decides which entry, if any, answers.
    auto [first, last] = measured_.equal_range(key);
    for (auto found = first; found != last; ++found) {
        if (found->second.first == request) return found->second.second;
    }
    MeasuredText measured = measurer_.measure(request);
    measured_.emplace(key, std::pair{std::move(request), measured});
    return measured;
}

std::size_t PassMeasurements::hashOf(const TextLayoutRequest& request) {
    std::size_t hash = std::hash<std::string>{}(request.text);
    const auto mix = [&hash](std::size_t value) {
        hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    };
    // An absent width or line limit is hashed as -1. A clash with another request costs a
    // comparison, not a wrong answer.
    mix(std::hash<double>{}(request.width.value_or(-1)));
    mix(std::hash<double>{}(request.font.size));
    mix(static_cast<std::size_t>(request.lineLimit.value_or(-1)));
    return hash;
}

}  // namespace oru::platform::views::detail
