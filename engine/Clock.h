#pragma once
#include <chrono>

namespace bv {

// Steady-clock stopwatch; readings are in microseconds.
//
// Every clock reads the engine's time. That is the steady clock, except
// - while a platform keeps a clock of its own (the headless platform: its
//   time moves a whole frame time per frame, however fast frames run), and
// - while the engine records or replays a run (bv::Recorder): then the time
//   is held at the start of the frame being run, the same for every reading
//   within it, so that a replay can give every clock the very readings the
//   recorded run saw.
// The engine's time also leaves out every while the game was paused
// (GameManager::setPaused): it stands still from the pause on and goes on
// from there, so a clock reads the time the game was played, not the time
// the player was away.
// Work that must be timed as it happens (pacing frames, time limits) uses
// bv::RealClock instead.
class Clock {
public:
    Clock();
    // Microseconds since the last reset, then resets.
    long long delta();
    // Microseconds since the last reset, without resetting.
    long long split() const;
    // Resets as if `microseconds` ago: split() reads that much now.
    void setElapsed(long long microseconds);

    // Whole microseconds from `from` to `to`, truncated towards zero.
    static long long microsecondsBetween(std::chrono::steady_clock::time_point from,
                                         std::chrono::steady_clock::time_point to);
    // The engine's present time.
    static std::chrono::steady_clock::time_point now();
    // The time the machine or the platform gives, whether or not the engine's
    // time is held, less the time spent paused: what a recording samples at
    // the start of each frame.
    static std::chrono::steady_clock::time_point liveNow();
    // From now on the engine's time stands still, held or not, until
    // resumeTime; the time in between never counts. Pausing a paused clock
    // or resuming a running one changes nothing. Safe from any thread.
    static void pauseTime();
    static void resumeTime();
    static bool isTimePaused();
    // From now on the engine's time stands still until advanced; it starts
    // from the steady clock's present reading. Safe from any thread.
    static void startManualTime();
    static void advanceManualTime(long long microseconds);
    // Back to the steady clock.
    static void stopManualTime();
    static bool isManualTime();
    // Holds the engine's time at `time` (on every thread) until held at
    // another time or released; wins over manual time.
    static void holdTime(std::chrono::steady_clock::time_point time);
    static void releaseTime();
    static bool isTimeHeld();

private:
    std::chrono::steady_clock::time_point previousTime;
};

} // namespace bv
