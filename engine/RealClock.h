#pragma once
#include <chrono>

namespace bv {

// A stopwatch of the machine's own steady clock, in microseconds, for
// measuring work: how long a frame's work took (to pace the frame loop), how
// long a map generation has been planning (its time limit), benchmarks.
//
// It never reads the engine's time (bv::Clock), which a headless platform or
// a recording holds still within a frame and a replay takes from the
// recording: work takes the time it takes, whatever the game's clocks show.
class RealClock {
public:
    RealClock();
    // Microseconds since the last reset, then resets.
    long long delta();
    // Microseconds since the last reset, without resetting.
    long long split() const;

private:
    std::chrono::steady_clock::time_point previousTime;
};

} // namespace bv
