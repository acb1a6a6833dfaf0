/*
 * Carries a frame number, 0 by default; the default constructor delegates, so one constructor sets
 * the type.
 */
#include "engine/EventStep.h"

namespace bv {

EventStep::EventStep() : EventStep(0) {}

EventStep::EventStep(unsigned long long count) : stepCount(count) {
    setType(STEP_EVENT);
}

void EventStep::setStepCount(unsigned long long count) {
    stepCount = count;
}

unsigned long long EventStep::getStepCount() const {
    return stepCount;
}

} // namespace bv
