#include "engine/Clock.h"

#include <atomic>
#include <cstdint>

namespace bv {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Read by the map generator's worker as well as the frame thread.
std::atomic<bool> manualTime{false};
std::atomic<std::int64_t> manualNanoseconds{0};
std::atomic<bool> timeHeld{false};
std::atomic<std::int64_t> heldNanoseconds{0};
// The time spent paused so far, and where the pause under way began (in the
// time the machine or the platform gives).
std::atomic<bool> timePaused{false};
std::atomic<std::int64_t> pausedNanoseconds{0};
std::atomic<std::int64_t> pauseStartNanoseconds{0};

SteadyClock::time_point fromNanoseconds(std::int64_t nanoseconds) {
    return SteadyClock::time_point(std::chrono::nanoseconds(nanoseconds));
}

std::int64_t nanosecondsOf(SteadyClock::time_point time) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
}

// The time the machine or, with manual time, the platform gives.
std::int64_t machineNanoseconds() {
    if (manualTime.load(std::memory_order_acquire)) {
        return manualNanoseconds.load(std::memory_order_acquire);
    }
    return nanosecondsOf(SteadyClock::now());
}

} // namespace

long long Clock::microsecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    // duration_cast truncates towards zero, which is what callers expect.
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
}

Clock::Clock() : previousTime(now()) {}

long long Clock::delta() {
    const auto present = now();
    const long long elapsed = microsecondsBetween(previousTime, present);
    previousTime = present;
    return elapsed;
}

long long Clock::split() const {
    return microsecondsBetween(previousTime, now());
}

void Clock::setElapsed(long long microseconds) {
    previousTime = now() - std::chrono::microseconds(microseconds);
}

SteadyClock::time_point Clock::now() {
    if (timeHeld.load(std::memory_order_acquire)) {
        return fromNanoseconds(heldNanoseconds.load(std::memory_order_acquire));
    }
    return liveNow();
}

SteadyClock::time_point Clock::liveNow() {
    const std::int64_t now = timePaused.load(std::memory_order_acquire)
                                 ? pauseStartNanoseconds.load(std::memory_order_acquire)
                                 : machineNanoseconds();
    return fromNanoseconds(now - pausedNanoseconds.load(std::memory_order_acquire));
}

void Clock::pauseTime() {
    if (timePaused.load(std::memory_order_acquire)) {
        return;
    }
    pauseStartNanoseconds.store(machineNanoseconds(), std::memory_order_release);
    timePaused.store(true, std::memory_order_release);
}

void Clock::resumeTime() {
    if (!timePaused.load(std::memory_order_acquire)) {
        return;
    }
    // Manual time does not move while no frame runs, so a paused platform
    // clock adds nothing here.
    const std::int64_t away =
        machineNanoseconds() - pauseStartNanoseconds.load(std::memory_order_acquire);
    pausedNanoseconds.fetch_add(away > 0 ? away : 0, std::memory_order_acq_rel);
    timePaused.store(false, std::memory_order_release);
}

bool Clock::isTimePaused() {
    return timePaused.load(std::memory_order_acquire);
}

void Clock::startManualTime() {
    // Clocks made before keep counting sensibly: manual time goes on from
    // the steady clock's reading.
    manualNanoseconds.store(nanosecondsOf(SteadyClock::now()), std::memory_order_release);
    manualTime.store(true, std::memory_order_release);
}

void Clock::advanceManualTime(long long microseconds) {
    manualNanoseconds.fetch_add(microseconds * 1000, std::memory_order_acq_rel);
}

void Clock::stopManualTime() {
    manualTime.store(false, std::memory_order_release);
}

bool Clock::isManualTime() {
    return manualTime.load(std::memory_order_acquire);
}

void Clock::holdTime(SteadyClock::time_point time) {
    heldNanoseconds.store(nanosecondsOf(time), std::memory_order_release);
    timeHeld.store(true, std::memory_order_release);
}

void Clock::releaseTime() {
    timeHeld.store(false, std::memory_order_release);
}

bool Clock::isTimeHeld() {
    return timeHeld.load(std::memory_order_acquire);
}

} // namespace bv
