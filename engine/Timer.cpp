#include "engine/Timer.h"

#include <utility>

namespace bv {

namespace {
constexpr unsigned long long MICROS_PER_MILLI = 1000;

unsigned long long elapsedMicros(long long reading) {
    return reading > 0 ? static_cast<unsigned long long>(reading) : 0;
}

unsigned long long minusOrZero(unsigned long long a, unsigned long long b) {
    return a > b ? a - b : 0;
}
} // namespace

Timer::Timer() : Timer(std::string(), 0, false) {}

Timer::Timer(std::string timerName) : Timer(std::move(timerName), 0, false) {}

Timer::Timer(std::string timerName, unsigned long long wait)
    : Timer(std::move(timerName), wait, false) {}

Timer::Timer(std::string timerName, unsigned long long wait, bool looping)
    : name(std::move(timerName)), loop(looping), running(false), paused(false), waitTime(wait),
      deadline(0), finishedTime(0), pausedTime(0), pausedMicros(0) {}

void Timer::start() {
    clock.delta();
    pauseClock.delta();
    finishedTime = 0;
    pausedTime = 0;
    pausedMicros = 0;
    deadline = waitTime;
    running = true;
    paused = false;
}

void Timer::reset() {
    clock.delta();
    pauseClock.delta();
    running = false;
    paused = false;
    finishedTime = 0;
    pausedTime = 0;
    pausedMicros = 0;
    deadline = 0;
}

void Timer::stop() {
    if (paused) {
        // The pause in progress ends with the timer and is not running time.
        pausedMicros += elapsedMicros(pauseClock.delta());
    }
    running = false;
    paused = false;
    finishedTime = minusOrZero(elapsedMicros(clock.delta()), pausedMicros) / MICROS_PER_MILLI;
}

void Timer::pause() {
    if (!running || paused) {
        return;
    }
    paused = true;
    pauseClock.delta();
}

void Timer::resume() {
    if (!running || !paused) {
        return;
    }
    paused = false;
    // The deadline is compared with the running clock in microseconds, so the
    // pause moves it by its length in microseconds: the firing comes exactly
    // that much later.
    const unsigned long long pauseLength = elapsedMicros(pauseClock.delta());
    pausedMicros += pauseLength;
    pausedTime = pausedMicros / MICROS_PER_MILLI;
    deadline += pauseLength;
}

int Timer::update() {
    if (!running || paused) {
        return 0;
    }
    if (elapsedMicros(clock.split()) < deadline) {
        return 0;
    }
    const unsigned long long ran = minusOrZero(elapsedMicros(clock.delta()), pausedMicros);
    finishedTime = ran / MICROS_PER_MILLI;
    pausedTime = 0;
    pausedMicros = 0;
    if (loop) {
        // The clock restarted at the firing; whatever this firing came late
        // is taken off the next period so a loop keeps its rhythm.
        const unsigned long long overshoot = minusOrZero(ran, waitTime);
        deadline = minusOrZero(waitTime, overshoot);
    } else {
        running = false;
        paused = false;
    }
    return 1;
}

bool Timer::getRunning() const {
    return running;
}
bool Timer::getPaused() const {
    return paused;
}
bool Timer::getLoop() const {
    return loop;
}
unsigned long long Timer::getWaitTime() const {
    return waitTime;
}
unsigned long long Timer::getFinishedTime() const {
    return finishedTime;
}
bool Timer::getFinished() const {
    return finishedTime != 0 && !running;
}

void Timer::setWaitTime(unsigned long long wait) {
    // A new wait time stops the timer as a reset does.
    reset();
    waitTime = wait;
    deadline = wait;
}

void Timer::setLoop(bool looping) {
    loop = looping;
}
void Timer::setName(std::string timerName) {
    name = std::move(timerName);
}
std::string Timer::getName() const {
    return name;
}

} // namespace bv
