/*
 * An event that carries a timer's name and a time value, marked with a type string of its own.
 */
#pragma once
#include "engine/Event.h"

namespace bv {

inline const std::string TIMER_EVENT = "bv::Timer";

class TimerEvent : public Event {
public:
    TimerEvent();
    TimerEvent(std::string timerName, unsigned long long timerElapsed);
    void setTimerName(std::string name);
    std::string getTimerName() const;
    void setTimerElapsed(unsigned long long elapsed);
    unsigned long long getTimerElapsed() const;

private:
    unsigned long long timerElapsed;
    std::string timerName;
};

} // namespace bv
