#include "engine/Clock.h"

namespace bv {

namespace {

long long microsecondsBetween(std::chrono::steady_clock::time_point from,
                              std::chrono::steady_clock::time_point to) {
    // duration_cast truncates towards zero, which is what callers expect.
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count();
}

} // namespace

Clock::Clock() : previousTime(std::chrono::steady_clock::now()) {}

long long Clock::delta() {
    const auto now = std::chrono::steady_clock::now();
    const long long elapsed = microsecondsBetween(previousTime, now);
    previousTime = now;
    return elapsed;
}

long long Clock::split() const {
    return microsecondsBetween(previousTime, std::chrono::steady_clock::now());
}

} // namespace bv
