/*
 * Declares the one shared store of timers, reached through getInstance, which must be started
 * before it accepts any.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/Manager.h"
#include "engine/Timer.h"

namespace bv {

// Keeps named timers, advances them once per frame and broadcasts their firings.
class TimerManager : public Manager {
public:
    static TimerManager& getInstance();
    TimerManager(const TimerManager&) = delete;
    TimerManager& operator=(const TimerManager&) = delete;

    int startUp() override;
    void shutDown() override;
    int addTimer(std::string name);
    int addTimer(std::string name, unsigned long long waitTime, bool loop);
    int removeTimer(std::string name);
    // Null when no timer has the name. Otherwise it points into the vector, so it must not be kept
    // across adding, removing or clearing timers.
    Timer* getTimer(std::string name);
    int update();
    int getCount() const;
    bool isEmpty() const;
    int clear();

private:
    TimerManager();
    std::vector<Timer> timers;
};

} // namespace bv
