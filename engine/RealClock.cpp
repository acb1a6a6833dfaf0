/*
 * Measures elapsed microseconds on the steady clock from one stored time point; delta() reads the
 * clock once, so successive laps join without gap or overlap.
 */
#include "engine/RealClock.h"

#include "engine/Clock.h"

namespace bv {

RealClock::RealClock() : previousTime(std::chrono::steady_clock::now()) {}

long long RealClock::delta() {
    const auto present = std::chrono::steady_clock::now();
    const long long elapsed = Clock::microsecondsBetween(previousTime, present);
    previousTime = present;
    return elapsed;
}

long long RealClock::split() const {
    return Clock::microsecondsBetween(previousTime, std::chrono::steady_clock::now());
}

} // namespace bv
