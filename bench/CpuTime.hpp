#pragma once

// The CPU time of a piece of work run over and over in one warm process, for the reload program
// and its peer alike: the median over the runs, after a few untimed ones that load what the
// first run would.

#include <time.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace oru::bench {

inline constexpr int warmupIterations = 3;

// The CPU time that the process (all its threads) has used so far.
inline double processCpuMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The median CPU time of `iteration` over `count` runs, after `warmupIterations` untimed ones.
inline double medianCpuMilliseconds(int count, const std::function<void()>& iteration) {
    for (int warmup = 0; warmup < warmupIterations; ++warmup) iteration();
    std::vector<double> taken;
    for (int run = 0; run < count; ++run) {
        const double start = processCpuMilliseconds();
        iteration();
        taken.push_back(processCpuMilliseconds() - start);
    }
    std::sort(taken.begin(), taken.end());
    const auto middle = taken.size() / 2;
    return taken.size() % 2 == 1 ? taken[middle] : (taken[middle - 1] + taken[middle]) / 2;
}

}  // namespace oru::bench
