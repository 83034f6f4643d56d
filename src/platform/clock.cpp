/*
 * One process-wide pointer names the clock in use, at first the system's, and clock() follows it
 * on every call.
 */
#include "platform/clock.h"

namespace ovelin {
namespace {

class SystemClock final : public Clock {
public:
    WallTime now() override { return std::chrono::system_clock::now(); }
    Milliseconds elapsed() override { return std::chrono::steady_clock::now().time_since_epoch(); }
};

SystemClock systemClock;
Clock* current = &systemClock;

}  // namespace

Clock* installClock(Clock* replacement) {
    Clock* previous = current;
    current = replacement ? replacement : &systemClock;
    return previous;
}

Clock& clock() { return *current; }

std::tm localNow() {
    // Unqualified now() asks the installed clock, so a time set by a test shows here too.
    const std::time_t time = std::chrono::system_clock::to_time_t(now());
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

}  // namespace ovelin
