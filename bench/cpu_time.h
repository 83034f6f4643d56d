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

/// The best of at least `runs` times of each of `sizes` sizes, `time(size)` giving one, the sizes taken in
/// turn: a machine that changes pace while they run then changes them all, not the one it happened on.
/// Brief work is timed in more rounds, up to twenty, until the timed work has lasted a second: a change of
/// pace can last longer than a few millisecond-sized runs, which would then all fall on the slow pace.
template <typename Time>
std::vector<double> bestInTurn(int runs, size_t sizes, Time time) {
    constexpr int kMostRuns = 20;
    constexpr double kEnoughSeconds = 1;
    std::vector<double> best(sizes, 1e9);
    double timed = 0;
    for (int run = 0; run < runs || (run < kMostRuns && timed < kEnoughSeconds); ++run)
        for (size_t size = 0; size < sizes; ++size) {
            const double seconds = time(size);
            best[size] = std::min(best[size], seconds);
            timed += seconds;
        }
    return best;
}

}  // namespace ovelin::bench
