/*
 * Builds an event that carries nothing beyond its type, OUT_EVENT.
 */
#include "engine/EventOut.h"

namespace bv {

EventOut::EventOut() {
    setType(OUT_EVENT);
}

} // namespace bv
