#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <tuple>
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

/// What timing several sizes of one piece of work in turn gives.
template <size_t N>
struct InTurn {
    /// Each size's best time of each part.
    std::vector<Times<N>> best;
    /// How each size's parts grow against the first size's: the median, over the rounds, of the ratio of
    /// its time to the first size's time in the same round. A round's sizes run close together, on the
    /// same pace of the machine, and the median passes over the rounds that a pause or a lucky start
    /// spoiled; a ratio of best times would set the luckiest small run against the luckiest large one.
    std::vector<Times<N>> growth;
};

/// Times `sizes` sizes in turn, `time(size)` giving the Times of one run, for at least `runs` rounds.
/// Brief work is timed in more rounds, up to twenty, until the timed work has lasted a second.
template <typename Time>
auto timeInTurn(int runs, size_t sizes, Time time) {
    using Result = decltype(time(size_t{}));
    constexpr size_t kParts = std::tuple_size_v<Result>;
    constexpr int kMostRuns = 20;
    constexpr double kEnoughSeconds = 1;
    std::vector<std::vector<Result>> rounds;
    double timed = 0;
    for (int run = 0; run < runs || (run < kMostRuns && timed < kEnoughSeconds); ++run) {
        std::vector<Result>& round = rounds.emplace_back();
        for (size_t size = 0; size < sizes; ++size) {
            round.push_back(time(size));
            for (double part : round.back()) timed += part;
        }
    }
    InTurn<kParts> result{std::vector<Result>(sizes), std::vector<Result>(sizes)};
    std::vector<double> ratios(rounds.size());
    for (size_t size = 0; size < sizes; ++size)
        for (size_t part = 0; part < kParts; ++part) {
            double best = rounds[0][size][part];
            for (size_t run = 0; run < rounds.size(); ++run) {
                best = std::min(best, rounds[run][size][part]);
                ratios[run] = rounds[run][size][part] / rounds[run][0][part];
            }
            const auto middle = ratios.begin() + std::ptrdiff_t(ratios.size() / 2);
            std::nth_element(ratios.begin(), middle, ratios.end());
            result.best[size][part] = best;
            result.growth[size][part] = *middle;
        }
    return result;
}

/// Prints the times of a command and of its undo on a small and a ten times larger piece of work, with
/// how they grow; true when both grow at most twelve times.
inline bool reportGrowth(const char* what, const char* small, const char* large, const InTurn<2>& times) {
    const Times<2>& smallTimes = times.best[0];
    const Times<2>& largeTimes = times.best[1];
    const Times<2>& growth = times.growth[1];
    std::printf("%s, %s: %.3f s, %s: %.3f s, ratio %.2f; undo %.4f s, %.4f s, ratio %.2f (at most 12)\n",
                what, small, smallTimes[0], large, largeTimes[0], growth[0], smallTimes[1], largeTimes[1],
                growth[1]);
    return growth[0] <= 12 && growth[1] <= 12;
}

}  // namespace ovelin::bench
