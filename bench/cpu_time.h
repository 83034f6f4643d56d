#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <type_traits>
#include <vector>

namespace ovelin::bench {

/// Seconds of processor time this process has used: other programs on the machine do not stretch it.
inline double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

/// Puts the processor's caches to other use, by writing a buffer larger than all of them, so that what is
/// timed next finds the document in memory as a command that the operator starts does, not in the cache
/// where building it has just left it. A small document would otherwise be timed from the cache and a
/// large one from memory, and their ratio would measure the cache.
constexpr std::size_t kEvictionBytes = std::size_t{96} << 20;
inline void evictCaches() {
    static std::vector<unsigned char> buffer(kEvictionBytes);
    for (std::size_t at = 0; at < buffer.size(); at += 64)
        buffer[at] = static_cast<unsigned char>(buffer[at] + 1);
}

/// The processor time of `work`, begun with the caches put to other use.
template <typename Work>
double coldSeconds(Work&& work) {
    evictCaches();
    const double start = cpuSeconds();
    work();
    return cpuSeconds() - start;
}

/// Several times taken of one run, such as a command's and its undo's.
template <size_t N>
using Times = std::array<double, N>;

/// The best of at least `runs` times of each of `sizes` sizes, `time(size)` giving one (a double, or
/// Times of several parts, each of which keeps its own best), the sizes taken in turn: a machine that
/// changes pace while they run then changes them all, not the one it happened on. Brief work is timed in
/// more rounds, up to twenty, until the timed work has lasted a second: a change of pace can last longer
/// than a few millisecond-sized runs, which would then all fall on the slow pace.
template <typename Time>
auto bestInTurn(int runs, size_t sizes, Time time) {
    using Result = decltype(time(size_t{}));
    constexpr int kMostRuns = 20;
    constexpr double kEnoughSeconds = 1;
    Result unset{};
    if constexpr (std::is_same_v<Result, double>) {
        unset = 1e9;
    } else {
        unset.fill(1e9);
    }
    std::vector<Result> best(sizes, unset);
    double timed = 0;
    for (int run = 0; run < runs || (run < kMostRuns && timed < kEnoughSeconds); ++run)
        for (size_t size = 0; size < sizes; ++size) {
            const Result seconds = time(size);
            if constexpr (std::is_same_v<Result, double>) {
                best[size] = std::min(best[size], seconds);
                timed += seconds;
            } else {
                for (size_t part = 0; part < seconds.size(); ++part) {
                    best[size][part] = std::min(best[size][part], seconds[part]);
                    timed += seconds[part];
                }
            }
        }
    return best;
}

/// Prints the times of a command and of its undo on a small and a ten times larger piece of work, with
/// their ratios; true when both are at most twelve.
inline bool reportGrowth(const char* what, const char* small, const char* large, const Times<2>& smallTimes,
                         const Times<2>& largeTimes) {
    const double ratio = largeTimes[0] / smallTimes[0], undoRatio = largeTimes[1] / smallTimes[1];
    std::printf("%s, %s: %.3f s, %s: %.3f s, ratio %.2f; undo %.4f s, %.4f s, ratio %.2f (at most 12)\n",
                what, small, smallTimes[0], large, largeTimes[0], ratio, smallTimes[1], largeTimes[1],
                undoRatio);
    return ratio <= 12 && undoRatio <= 12;
}

}  // namespace ovelin::bench
