/*
 * Builds the event that reports a timer: both constructors set the type to TIMER_EVENT, so a
 * receiver can tell it from other events, and the name and time are held as the event's own
 * copies.
 */
#include "engine/TimerEvent.h"

#include <utility>

namespace bv {

TimerEvent::TimerEvent() : timerElapsed(0), timerName("undefined_timer") {
    setType(TIMER_EVENT);
}

TimerEvent::TimerEvent(std::string name, unsigned long long elapsed)
    : timerElapsed(elapsed), timerName(std::move(name)) {
    setType(TIMER_EVENT);
}

void TimerEvent::setTimerName(std::string name) {
    timerName = std::move(name);
}
std::string TimerEvent::getTimerName() const {
    return timerName;
}
void TimerEvent::setTimerElapsed(unsigned long long elapsed) {
    timerElapsed = elapsed;
}
unsigned long long TimerEvent::getTimerElapsed() const {
    return timerElapsed;
}

} // namespace bv
