#pragma once
#include <string>

#include "engine/Clock.h"

namespace bv {

// A named stopwatch that fires once, or repeatedly, after its wait time.
class Timer {
public:
    Timer();
    explicit Timer(std::string name);
    Timer(std::string name, unsigned long long waitTime);
    Timer(std::string name, unsigned long long waitTime, bool loop);

    void start();
    void reset();
    void stop();
    void pause();
    void resume();
    int update();
    bool getRunning() const;
    bool getPaused() const;
    bool getLoop() const;
    unsigned long long getWaitTime() const;
    unsigned long long getFinishedTime() const;
    bool getFinished() const;
    void setWaitTime(unsigned long long waitTime);
    void setLoop(bool loop);
    void setName(std::string name);
    std::string getName() const;

private:
    Clock clock;
    Clock pauseClock;
    std::string name;
    bool loop;
    bool running;
    bool paused;
    unsigned long long waitTime;
    // Microseconds of the running clock at which the timer fires next.
    unsigned long long deadline;
    unsigned long long finishedTime;
    unsigned long long pausedTime;
    // The same pauses in microseconds, the unit the deadline is kept in.
    unsigned long long pausedMicros;
};

} // namespace bv
