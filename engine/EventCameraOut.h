#pragma once
#include "engine/Event.h"

namespace bv {

inline const std::string CAMERA_OUT_EVENT = "bv::CameraOut";

// Handed to an object that is out of the current view.
class EventCameraOut : public Event {
public:
    EventCameraOut();
};

} // namespace bv
