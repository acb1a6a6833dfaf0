#include "engine/RealClock.h"

namespace bv {

namespace {

using SteadyClock = std::chrono::steady_clock;

long long microsecondsBetween(SteadyClock::time_point from, SteadyClock::time_point to) {
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
}

} // namespace

RealClock::RealClock() : previousTime(SteadyClock::now()) {}

long long RealClock::delta() {
    const auto present = SteadyClock::now();
    const long long elapsed = microsecondsBetween(previousTime, present);
    previousTime = present;
    return elapsed;
}

long long RealClock::split() const {
    return microsecondsBetween(previousTime, SteadyClock::now());
}

} // namespace bv
