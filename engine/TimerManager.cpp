/*
 * Keeps timers in a vector, advances them in turn on update and broadcasts a TimerEvent when one
 * reports a firing. Names act as keys: adding refuses one already present, while removal and
 * lookup scan for it. While the manager is not started, the calls that return a number give -1,
 * lookup gives null and isEmpty gives true.
 */
#include "engine/TimerManager.h"

#include <utility>

#include "engine/TimerEvent.h"

namespace bv {

TimerManager::TimerManager() {
    setType("TimerManager");
}

TimerManager& TimerManager::getInstance() {
    static TimerManager TimerMan;
    return TimerMan;
}

int TimerManager::startUp() {
    // A second start is refused before the clear, so the timers already kept survive it.
    if (isStarted()) {
        return -1;
    }
    timers.clear();
    return Manager::startUp();
}

void TimerManager::shutDown() {
    timers.clear();
    Manager::shutDown();
}

int TimerManager::addTimer(std::string name) {
    return addTimer(std::move(name), 0, false);
}

int TimerManager::addTimer(std::string name, unsigned long long waitTime, bool loop) {
    if (!isStarted()) {
        return -1;
    }
    for (const Timer& timer : timers) {
        if (timer.getName() == name) {
            return -1;
        }
    }
    timers.emplace_back(std::move(name), waitTime, loop);
    return 0;
}

int TimerManager::removeTimer(std::string name) {
    if (!isStarted()) {
        return -1;
    }
    for (std::size_t i = 0; i < timers.size(); ++i) {
        if (timers[i].getName() == name) {
            // The last timer fills the gap, so removing A from A, B, C leaves C, B. The check
            // keeps a timer from being moved onto itself.
            if (i + 1 != timers.size()) {
                timers[i] = std::move(timers.back());
            }
            timers.pop_back();
            return 0;
        }
    }
    return -1;
}

Timer* TimerManager::getTimer(std::string name) {
    if (!isStarted()) {
        return nullptr;
    }
    for (Timer& timer : timers) {
        if (timer.getName() == name) {
            return &timer;
        }
    }
    return nullptr;
}

int TimerManager::update() {
    if (!isStarted()) {
        return -1;
    }
    // Handlers may add or remove timers, so the list is read again on every
    // step and no reference to a timer is held across a broadcast.
    for (std::size_t i = 0; i < timers.size(); ++i) {
        if (timers[i].update() != 1) {
            continue;
        }
        // The event takes its own copy of the name and time, so it stays valid if a handler
        // removes this timer.
        const TimerEvent event(timers[i].getName(), timers[i].getFinishedTime());
        onEvent(&event);
    }
    return 0;
}

int TimerManager::getCount() const {
    if (!isStarted()) {
        return -1;
    }
    return static_cast<int>(timers.size());
}

bool TimerManager::isEmpty() const {
    if (!isStarted()) {
        return true;
    }
    return timers.empty();
}

int TimerManager::clear() {
    if (!isStarted()) {
        return -1;
    }
    timers.clear();
    return 0;
}

} // namespace bv
