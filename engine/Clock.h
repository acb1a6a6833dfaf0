#pragma once
#include <chrono>

namespace bv {

// Steady-clock stopwatch; readings are in microseconds.
class Clock {
public:
    Clock();
    // Microseconds since the last reset, then resets.
    long long delta();
    // Microseconds since the last reset, without resetting.
    long long split() const;

private:
    std::chrono::steady_clock::time_point previousTime;
};

} // namespace bv
