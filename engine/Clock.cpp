#include "engine/Clock.h"

#include <atomic>
#include <cstdint>

namespace bv {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Read by the map generator's worker as well as the frame thread.
std::atomic<bool> manualTime{false};
std::atomic<std::int64_t> manualNanoseconds{0};

long long microsecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    // duration_cast truncates towards zero, which is what callers expect.
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
}

} // namespace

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

SteadyClock::time_point Clock::now() {
    if (manualTime.load(std::memory_order_acquire)) {
        return SteadyClock::time_point(
            std::chrono::nanoseconds(manualNanoseconds.load(std::memory_order_acquire)));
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

} // namespace bv
