#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

namespace ovelin::bench {

/// Seconds of processor time this process has used: other programs on the machine do not stretch it.
inline double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// The best of `runs` times of each of `sizes` sizes, `time(size)` giving one, the sizes taken in turn:
/// a machine that changes pace while they run then changes them all, not the one it happened on.
template <typename Time>
std::vector<double> bestInTurn(int runs, size_t sizes, Time time) {
    std::vector<double> best(sizes, 1e9);
    for (int run = 0; run < runs; ++run)
        for (size_t size = 0; size < sizes; ++size) best[size] = std::min(best[size], time(size));
    return best;
}

}  // namespace ovelin::bench
