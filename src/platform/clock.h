#pragma once

#include <chrono>
#include <ctime>

// The program's clock. Tools that time themselves or write the date ask here, so a test can set
// the time and move it on by hand.

namespace ovelin {

using WallTime = std::chrono::system_clock::time_point;
using Milliseconds = std::chrono::duration<double, std::milli>;

class Clock {
public:
    virtual ~Clock() = default;
    /// The date and time of day.
    virtual WallTime now() = 0;
    /// A steady count since some fixed moment; it never goes back.
    virtual Milliseconds elapsed() = 0;
};

/// Installs the clock in use and returns the one it replaces; null restores the system's.
Clock* installClock(Clock* clock);
Clock& clock();

inline WallTime now() { return clock().now(); }
/// The clock's date and time of day in the local time zone.
std::tm localNow();
/// Milliseconds on the steady count.
inline double elapsedMs() { return clock().elapsed().count(); }

/// Measures from its making, on the clock in use.
class Stopwatch {
public:
    Stopwatch() : start_(elapsedMs()) {}
    double ms() const { return elapsedMs() - start_; }
    double seconds() const { return ms() / 1000; }
    void restart() { start_ = elapsedMs(); }

private:
    double start_;
};

/// A clock that moves only when told, installed for its lifetime.
class SetClock final : public Clock {
public:
    explicit SetClock(WallTime start = WallTime{}) : now_(start), previous_(installClock(this)) {}
    ~SetClock() override { installClock(previous_); }
    SetClock(const SetClock&) = delete;
    SetClock& operator=(const SetClock&) = delete;

    WallTime now() override { return now_; }
    Milliseconds elapsed() override { return elapsed_; }

    void advance(Milliseconds step) {
        elapsed_ += step;
        now_ += std::chrono::duration_cast<WallTime::duration>(step);
    }
    void set(WallTime time) { now_ = time; }

private:
    WallTime now_;
    Milliseconds elapsed_{0};
    Clock* previous_;
};

}  // namespace ovelin
