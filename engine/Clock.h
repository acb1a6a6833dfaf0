#pragma once
#include <chrono>

namespace bv {

// Steady-clock stopwatch; readings are in microseconds.
//
// Every clock reads the engine's time, which is the steady clock, except
// while a platform keeps a clock of its own (the headless platform: its
// time moves a whole frame time per frame, however fast frames run).
class Clock {
public:
    Clock();
    // Microseconds since the last reset, then resets.
    long long delta();
    // Microseconds since the last reset, without resetting.
    long long split() const;

    // The engine's present time.
    static std::chrono::steady_clock::time_point now();
    // From now on the engine's time stands still until advanced; it starts
    // from the steady clock's present reading. Safe from any thread.
    static void startManualTime();
    static void advanceManualTime(long long microseconds);
    // Back to the steady clock.
    static void stopManualTime();
    static bool isManualTime();

private:
    std::chrono::steady_clock::time_point previousTime;
};

} // namespace bv
