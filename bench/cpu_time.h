#pragma once

#include <ctime>

namespace ovelin::bench {

/// Seconds of processor time this process has used: other programs on the machine do not stretch it.
inline double cpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace ovelin::bench
