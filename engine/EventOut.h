#pragma once
#include "engine/Event.h"

namespace bv {

inline const std::string OUT_EVENT = "bv::out";

// Sent to an object that moved outside the world box.
class EventOut : public Event {
public:
    EventOut();
};

} // namespace bv
