/*
 * Fixes the signal number at construction; no setter changes it later.
 */
#include "engine/EventQuit.h"

namespace bv {

EventQuit::EventQuit(int quitSignal) : signal(quitSignal) {
    setType(QUIT_EVENT);
}

int EventQuit::getSignal() const {
    return signal;
}

} // namespace bv
