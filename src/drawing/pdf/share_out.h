#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

namespace ovelin::drawing {

/// Runs `work(k)` for each k below `count` on this thread and on helpers, at most `threads` together and
/// no more than the processor has; `work` must not throw. Without a thread to spare this one does it all.
inline void shareOut(size_t count, size_t threads, const std::function<void(size_t)>& work) {
    std::atomic<size_t> next = 0;
    const auto take = [&] {
        for (size_t k = next++; k < count; k = next++) work(k);
    };
    // Asked once: the system reads it from files each time, which the view's many small shares felt.
    static const size_t processors = std::max(std::thread::hardware_concurrency(), 1u);
    const size_t helpers = std::min({threads, processors, count}) - (count > 0);
    std::vector<std::thread> running;
    try {
        for (size_t t = 0; t < helpers; ++t) running.emplace_back(take);
    } catch (const std::system_error&) {
        // Fewer helpers, or none: this thread takes what is left.
    }
    take();
    for (std::thread& thread : running) thread.join();
}

}  // namespace ovelin::drawing
