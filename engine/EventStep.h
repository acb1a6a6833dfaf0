#pragma once
#include "engine/Event.h"

namespace bv {

inline const std::string STEP_EVENT = "bv::step";

// Opens every frame; carries the frame number.
class EventStep : public Event {
public:
    EventStep();
    explicit EventStep(unsigned long long count);
    void setStepCount(unsigned long long count);
    unsigned long long getStepCount() const;

private:
    unsigned long long stepCount;
};

} // namespace bv
