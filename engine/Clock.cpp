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

SteadyClock::time_point fromNanoseconds(std::int64_t nanoseconds) {
    return SteadyClock::time_point(std::chrono::nanoseconds(nanoseconds));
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
    if (manualTime.load(std::memory_order_acquire)) {
        return fromNanoseconds(manualNanoseconds.load(std::memory_order_acquire));
    }
    return SteadyClock::now();
}

void Clock::startManualTime() {
    // Clocks made before keep counting sensibly: manual time goes on from
    // the steady clock's reading.
    manualNanoseconds.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(SteadyClock::now().time_since_epoch())
            .count(),
        std::memory_order_release);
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
    heldNanoseconds.store(
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count(),
        std::memory_order_release);
    timeHeld.store(true, std::memory_order_release);
}

void Clock::releaseTime() {
    timeHeld.store(false, std::memory_order_release);
}

bool Clock::isTimeHeld() {
    return timeHeld.load(std::memory_order_acquire);
}

} // namespace bv
