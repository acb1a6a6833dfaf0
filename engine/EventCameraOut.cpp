/*
 * Stamps the camera-out type string on an otherwise plain event.
 */
#include "engine/EventCameraOut.h"

namespace bv {

EventCameraOut::EventCameraOut() {
    setType(CAMERA_OUT_EVENT);
}

} // namespace bv
